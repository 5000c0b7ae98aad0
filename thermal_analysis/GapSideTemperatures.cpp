/*
 * Gives each gap coupling the mean solved temperature of its two sides. gapSideTemperatures finds
 * the coupling's pairing by name, resolves both surface texts to face lists and hands each list to
 * surfaceMeanTemperature, which divides the temperature integral by the area.
 */
#include "thermal_analysis/GapSideTemperatures.h"

#include "core/mesh/BoundaryFace.h"
#include "thermal_network/BoundaryResultDetail.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

double surfaceMeanTemperature(fem::Mesh* mesh, const std::vector<config::ThermalSurfaceFace>& faces,
                              const std::vector<double>& solution) {
  namespace detail = thermal_network::boundary_result_detail;
  const detail::ElementMap elements = detail::mapVolumeElementsById(mesh);
  double integral = 0.0, area = 0.0;
  for (const config::ThermalSurfaceFace& f : faces) {
    fem::BoundaryFace face;
    face.parent_element_id = f.ownerElementId;
    face.local_face_id = f.ownerLocalFace;
    face.normal[0] = f.normalX;
    face.normal[1] = f.normalY;
    face.normal[2] = f.normalZ;
    fem::Node* nodes[9];
    double weights[9];
    const int m = detail::boundaryFaceWeights(face, elements, nodes, weights);
    // A face without weights is left out of both sums, so integral and area cover the same faces.
    // Areas 1 at 300 and 3 at 340 give 1320 / 4 = 330.
    if (m <= 0) continue;
    for (int k = 0; k < m; ++k) area += weights[k];
    detail::integrateBoundaryFaceTemperature(face, elements, solution, &integral, nullptr, nullptr);
  }
  return area > 0.0 ? integral / area : 0.0;
}

std::map<std::string, GapSideTemperatures> gapSideTemperatures(
    fem::Mesh* mesh, const std::vector<GapThermalCouplingSummary>& couplings,
    const std::vector<config::GapPairingDiagnosticSpec>& pairings, const std::map<std::string, int>& namedSurfaces,
    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, const std::vector<double>& solution) {
  std::map<std::string, const config::GapPairingDiagnosticSpec*> pairingByName;
  // The map points into the caller's vector, which must stay unchanged during this call.
  for (const config::GapPairingDiagnosticSpec& p : pairings) pairingByName[p.name] = &p;
  const auto meanOver = [&](const std::string& surface) {
    const thermal_network::SharedFaces faces =
        thermal_network::surfaceReferenceFaces(mesh, surface, namedSurfaces, autoGroups);
    return faces != nullptr ? surfaceMeanTemperature(mesh, *faces, solution) : 0.0;
  };
  std::map<std::string, GapSideTemperatures> sides;
  for (const GapThermalCouplingSummary& c : couplings) {
    // The entry is created before the pairing is looked up, so a coupling without one still
    // appears, with zeros. Couplings sharing a name share one entry, and the last one whose
    // pairing is found sets it.
    GapSideTemperatures& side = sides[c.coupling_name];
    const auto pairing = pairingByName.find(c.pairing_name);
    if (pairing == pairingByName.end()) continue;
    side.source = meanOver(pairing->second->source_surface);
    side.target = meanOver(pairing->second->target_surface);
  }
  return sides;
}

}  // namespace thermal_analysis
