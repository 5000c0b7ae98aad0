/*
 * Turns a coupling's settings into one film coefficient, h_equiv, and records the inputs behind
 * it. computeGapHModel clears the result and stores the lower-cased mode, byMode picks the formula
 * by that word, and rotatingGap serves the one mode that needs a correlation. Each of them reports
 * bad input by returning false with a message, and a final finiteness test covers all modes. After
 * a false return the result may be partly filled, so it must not be used.
 */
#include "thermal_analysis/GapHeatTransferModels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"

namespace thermal_analysis {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a signed
// char holds for bytes above 127.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool rotatingGap(const config::GapThermalCouplingSpec& c, GapHModelResult& m, std::string& error) {
  const config::RotatingGapSettings& g = c.rotating_gap;
  const std::string prefix = "gap thermal coupling '" + c.name + "'";
  // Each test is phrased so that a NaN makes it false. The order of the rows decides which message
  // is given when several values are bad, and the divisions by viscosity and gap thickness below
  // rely on these tests having passed.
  const struct {
    bool ok;
    const char* text;
  } checks[] = {
      {g.gap_thickness > 0.0, " requires rotating_gap.gap_thickness > 0."},
      {g.rotor_radius > 0.0, " requires rotating_gap.rotor_radius > 0."},
      {g.air_thermal_conductivity > 0.0, " requires rotating_gap.air_thermal_conductivity > 0."},
      {g.air_density > 0.0, " requires rotating_gap.air_density > 0."},
      {g.air_dynamic_viscosity > 0.0, " requires rotating_gap.air_dynamic_viscosity > 0."},
      {g.air_prandtl > 0.0, " requires rotating_gap.air_prandtl > 0."},
      {g.speed_rpm >= 0.0, " requires rotating_gap.speed_rpm >= 0."},
  };
  for (const auto& check : checks)
    if (!check.ok) {
      error = prefix + check.text;
      return false;
    }
  const std::string type = lowered(g.correlation.type);
  // The type word only admits the settings: the same power law runs for any accepted word, shaped
  // by the coefficients and exponents.
  if (!io::declaredWord(
          io::settings::declaredKey("thermal_network/gap_thermal_couplings/rotating_gap/correlation", "type"), type)) {
    error = prefix + " uses unsupported rotating_gap correlation '" + type + "'.";
    return false;
  }
  const config::RotatingGapCorrelation& k = g.correlation;
  m.speed_rpm = g.speed_rpm;
  m.omega_rad_per_s = g.speed_rpm * 0.10471975511965977;
  m.rotor_radius = g.rotor_radius;
  m.gap_thickness = g.gap_thickness;
  m.surface_speed = m.omega_rad_per_s * g.rotor_radius;
  m.Re_gap = m.omega_rad_per_s * g.rotor_radius * g.gap_thickness * g.air_density / g.air_dynamic_viscosity;
  m.Pr = g.air_prandtl;
  m.air_thermal_conductivity = g.air_thermal_conductivity;
  // With c1 = 0.1, re_exponent = 0.5, pr_exponent = 0, c0 = 0 and Re_gap = 10000 this gives 10. At
  // standstill Re_gap is 0, so a positive re_exponent leaves just c0.
  const double nu = std::pow(m.Pr, k.pr_exponent) * (std::pow(m.Re_gap, k.re_exponent) * k.c1) + k.c0;
  // NaN needs its own test because std::max(nu, nu_min) would return a NaN first argument. One
  // arises when c1 = 0 multiplies an infinite power, as with Re_gap = 0 and a negative
  // re_exponent.
  m.Nu = std::isnan(nu) ? k.nu_min : std::max(nu, k.nu_min);
  if (!(m.Nu > 0.0)) {
    error = prefix + " computed Nu <= 0.";
    return false;
  }
  m.h_equiv = m.Nu * g.air_thermal_conductivity / g.gap_thickness;
  // Positive factors can still underflow to 0, hence a second test after the one on Nu.
  if (!(m.h_equiv > 0.0)) {
    error = prefix + " computed h_equiv <= 0.";
    return false;
  }
  return true;
}

bool byMode(const config::GapThermalCouplingSpec& c, GapHModelResult& m, std::string& error) {
  const std::string gap = "gap thermal coupling '" + c.name + "'";
  const std::string surface = "surface thermal coupling '" + c.name + "'";
  const auto fail = [&](const std::string& prefix, const char* text) {
    error = prefix + text;
    return false;
  };
  if (!io::declaredWord(io::settings::declaredKey("thermal_network/gap_thermal_couplings", "mode"), m.mode)) {
    error = gap + " uses unsupported mode '" + m.mode + "'.";
    return false;
  }
  if (m.mode == "h") {
    // Zero is accepted here. A NaN also gets past this comparison and is refused by the finiteness
    // test in computeGapHModel.
    if (c.h < 0.0) return fail(gap, " requires h >= 0.");
    m.h_equiv = c.h;
    return true;
  }
  if (m.mode == "nu") {
    if (!(c.nu > 0.0)) return fail(gap, " requires nu > 0.");
    if (!(c.air_thermal_conductivity > 0.0)) return fail(gap, " requires air_thermal_conductivity > 0.");
    if (!(c.gap_thickness > 0.0)) return fail(gap, " requires gap_thickness > 0.");
    m.h_equiv = c.air_thermal_conductivity * c.nu / c.gap_thickness;
    if (!(m.h_equiv > 0.0)) return fail(gap, " computed h_equiv <= 0.");
    m.Nu = c.nu;
    m.air_thermal_conductivity = c.air_thermal_conductivity;
    m.gap_thickness = c.gap_thickness;
    return true;
  }
  if (m.mode == "k_over_gap") {
    if (!(c.k > 0.0) || !(c.gap_thickness > 0.0)) return fail(gap, " requires k > 0 and gap_thickness > 0.");
    m.h_equiv = c.k / c.gap_thickness;
    m.gap_thickness = c.gap_thickness;
    // The same h as mode "nu" with nu = 1, so the recorded values still satisfy h = Nu * k / gap.
    m.Nu = 1.0;
    m.air_thermal_conductivity = c.k;
    return true;
  }
  if (m.mode == "thin_layer") {
    if (!(c.layer_thermal_conductivity > 0.0)) return fail(surface, " requires layer_thermal_conductivity > 0.");
    if (!(c.layer_thickness > 0.0)) return fail(surface, " requires layer_thickness > 0.");
    m.h_equiv = c.layer_thermal_conductivity / c.layer_thickness;
    if (!(m.h_equiv > 0.0)) return fail(surface, " computed h_equiv <= 0.");
    m.layer_thermal_conductivity = c.layer_thermal_conductivity;
    m.layer_thickness = c.layer_thickness;
    // The layer's values are also stored in the gap fields, so a reader of those finds the
    // thickness and conductivity that gave h_equiv.
    m.gap_thickness = c.layer_thickness;
    m.air_thermal_conductivity = c.layer_thermal_conductivity;
    return true;
  }
  if (m.mode == "area_resistance") {
    if (!(c.area_resistance > 0.0)) return fail(surface, " requires area_resistance > 0.");
    m.h_equiv = 1.0 / c.area_resistance;
    if (!(m.h_equiv > 0.0)) return fail(surface, " computed h_equiv <= 0.");
    m.area_resistance = c.area_resistance;
    return true;
  }
  if (m.mode == "rotating_gap_power_law") return rotatingGap(c, m, error);
  // Reached when a mode is in the declared words but has no branch above; a newly declared mode
  // needs its branch here too.
  throw std::logic_error("gap thermal coupling mode '" + m.mode + "' is declared but has no model");
}

}  // namespace

bool computeGapHModel(const config::GapThermalCouplingSpec& coupling, GapHModelResult& result, std::string& error) {
  // Resetting first keeps values of an earlier call out of the fields this mode leaves alone. The
  // mode must be stored before byMode, which reads it from the result.
  result = GapHModelResult();
  result.mode = lowered(coupling.mode);
  result.coupling_category = coupling.coupling_category;
  if (!byMode(coupling, result, error)) return false;
  // A NaN passes the sign checks and an infinite coefficient (1/0 of a
  // denormal resistance) would make the matrix unusable: refuse both here.
  if (!std::isfinite(result.h_equiv)) {
    error = "gap thermal coupling '" + coupling.name + "' computed a non-finite h_equiv.";
    return false;
  }
  return true;
}

}  // namespace thermal_analysis
