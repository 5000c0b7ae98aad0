#pragma once
// The solved mean temperature of each side of a gap coupling: the area
// integral of T over the pairing's source surface and over its target
// surface, each over its own area, with the faces' shape functions (so a
// uniform side gives its temperature exactly).
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_analysis/GapThermalCoupling.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct GapSideTemperatures {
  double source = 0.0;  // mean over the pairing's source surface
  double target = 0.0;  // mean over the pairing's target surface
};

// integral of T dA / integral of dA over the faces; 0 when they hold no
// area that can be integrated.
double surfaceMeanTemperature(fem::Mesh* mesh, const std::vector<config::ThermalSurfaceFace>& faces,
                              const std::vector<double>& solution);

// By coupling name: the two sides of the pairing the coupling names (the
// last pairing of that name). A side whose surface text names no faces, or
// a coupling whose pairing is not there, has 0.
std::map<std::string, GapSideTemperatures> gapSideTemperatures(
    fem::Mesh* mesh, const std::vector<GapThermalCouplingSummary>& couplings,
    const std::vector<config::GapPairingDiagnosticSpec>& pairings, const std::map<std::string, int>& namedSurfaces,
    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, const std::vector<double>& solution);

}  // namespace thermal_analysis
