/*
 * Sorts the potential sources of a thermal run by property number into films, heat fluxes and held
 * temperatures, then checks each surface for conditions that meet there. The sources are only
 * read, so a warning leaves the model as it was given. The small text helpers turn each condition
 * into its place and values for the message.
 */
#include "input/SurfaceConditionOverlaps.h"

#include <map>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "core/io/Warning.h"

namespace io {

namespace {

using fem::PotentialSource;

// Fifteen significant digits show 0.1 as 0.1; seventeen would print 0.10000000000000001.
std::string number(double value) { return Converter::toString(value, "%.15g"); }

std::string film(const PotentialSource& s) {
  return s.place + " (H " + number(s.value) + ", T_INF " + number(s.secondValue) + ")";
}

std::string flux(const PotentialSource& s) { return s.place + " (" + number(s.value) + " W/m2)"; }

// "A, B and C" of the conditions, each shown by show.
template <class Show>
std::string listed(const std::vector<const PotentialSource*>& sources, Show show) {
  std::string text;
  // With three sources the separators are "", ", " and " and "; with two, the second already takes
  // " and ".
  for (std::size_t i = 0; i < sources.size(); ++i)
    text += (i == 0 ? "" : i + 1 == sources.size() ? " and " : ", ") + show(*sources[i]);
  return text;
}

}  // namespace

void warnOverlappingSurfaceConditions(const std::vector<std::unique_ptr<PotentialSource>>& sources) {
  if (conditions.ANALYSIS_TYPE != 1) return;
  struct Surface {
    // Borrowed pointers: the caller's vector owns the sources and outlives this map.
    std::vector<const PotentialSource*> films, fluxes, held;
  };
  std::map<int, Surface> bySurface;
  for (const auto& source : sources) {
    // A source of another type still makes an entry here, but its empty lists pass every test
    // below.
    Surface& surface = bySurface[source->propertyNumber];
    if (source->sourceType == PotentialSource::CONVECTION) surface.films.push_back(source.get());
    if (source->sourceType == PotentialSource::HEAT_FLUX) surface.fluxes.push_back(source.get());
    if (source->sourceType == PotentialSource::POTENTIAL_GIVEN_SURFACE) surface.held.push_back(source.get());
  }
  for (const auto& [id, surface] : bySurface) {
    const std::string name = "surface SMAT_ID " + std::to_string(id);
    if (surface.films.size() > 1) {
      double h = 0.0;
      // Films of H 10 and 15 report H 25; their T_INF values are listed, not combined.
      for (const PotentialSource* s : surface.films) h += s->value;
      utility::warn(name + " is given " + std::to_string(surface.films.size()) + " films, " +
                    listed(surface.films, film) + ": each acts, so their coefficients add up to H " + number(h));
    }
    if (surface.fluxes.size() > 1) {
      double q = 0.0;
      for (const PotentialSource* s : surface.fluxes) q += s->value;
      utility::warn(name + " is given " + std::to_string(surface.fluxes.size()) + " heat fluxes, " +
                    listed(surface.fluxes, flux) + ": each acts, so they add up to " + number(q) + " W/m2");
    }
    // One of each is enough, and a surface with two fluxes gets this warning besides the one
    // above.
    if (!surface.held.empty() && !surface.fluxes.empty())
      utility::warn(name + " has its temperature held by " +
                    listed(surface.held, [](const PotentialSource& s) { return s.place; }) +
                    " and is given a heat flux by " + listed(surface.fluxes, flux) +
                    ": the held surface takes the flux, which changes no temperature");
  }
}

}  // namespace io
