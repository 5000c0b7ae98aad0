#pragma once
// What the surface reports share: the name lists of their text cells, the
// surface groups that film-coefficient ports and gap couplings name, and
// the cylindrical view of a face about the z axis.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

// Whether the face extraction can run on the mesh; the extraction's own
// message when it cannot. The reports that only need that answer ask here
// instead of extracting every face.
bool usableThermalMesh(fem::Mesh* mesh, std::string& error);

// Texts joined by '|', in the set's order.
std::string joinTextsForCsv(const std::set<std::string>& texts);

// The surface group texts of the network's film-coefficient ports.
std::set<std::string> femhSurfaceTexts(const config::NetworkModel& model);

// Source and target surface texts of the pairings that enabled couplings
// name (a later pairing of the same name replaces an earlier one).
std::vector<std::string> gapCoupledSurfaceTexts(const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                                const std::vector<config::GapThermalCouplingSpec>& couplings);

// Every group name of both maps once, ascending.
std::set<std::string> allSurfaceGroupNames(const std::map<std::string, int>& namedSurfaces,
                                           const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups);

// Radius, angle and the radial part of the normal of a face's centroid.
struct CylindricalFace {
  double r = 0.0, theta = 0.0, normalRadial = 0.0;
};
CylindricalFace cylindricalFace(const config::ThermalSurfaceFace& face);

}  // namespace thermal_analysis
