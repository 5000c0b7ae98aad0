/*
 * Small helpers that the surface reports call before and while they build their rows: a mesh
 * check, collectors of surface group names, a text joiner and the polar view of a face. They keep
 * no state and work on their arguments alone.
 */
#include "thermal_analysis/SurfaceReportSupport.h"

#include <cmath>

#include "core/mesh/Mesh.h"

namespace thermal_analysis {

bool usableThermalMesh(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh != nullptr && mesh->elementSet) return true;
  error = "thermal surface extraction requires a valid FEM mesh.";
  return false;
}

std::string joinTextsForCsv(const std::set<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) {
    // Compares addresses, not contents, to find the first entry. An empty first text therefore
    // still gets its separator: {"", "a"} becomes "|a".
    if (&t != &*texts.begin()) text += '|';
    text += t;
  }
  return text;
}

std::set<std::string> femhSurfaceTexts(const config::NetworkModel& model) {
  std::set<std::string> texts;
  for (const config::NetworkElement& e : model.elements)
    if (e.type == config::FEMH) texts.insert(e.surface);
  return texts;
}

std::vector<std::string> gapCoupledSurfaceTexts(const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                                const std::vector<config::GapThermalCouplingSpec>& couplings) {
  // The pointers refer to the caller's vector, which stays unchanged during the call.
  std::map<std::string, const config::GapPairingDiagnosticSpec*> byName;
  for (const config::GapPairingDiagnosticSpec& p : pairings) byName[p.name] = &p;
  // A list and not a set: a surface named by two enabled couplings appears twice, and the
  // assignment report counts both uses.
  std::vector<std::string> texts;
  for (const config::GapThermalCouplingSpec& c : couplings) {
    if (!c.enabled) continue;
    const auto p = byName.find(c.pairing);
    // A coupling whose pairing name is unknown adds nothing and raises no error.
    if (p == byName.end()) continue;
    texts.push_back(p->second->source_surface);
    texts.push_back(p->second->target_surface);
  }
  return texts;
}

std::set<std::string> allSurfaceGroupNames(const std::map<std::string, int>& namedSurfaces,
                                           const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups) {
  std::set<std::string> names;
  for (const auto& entry : namedSurfaces) names.insert(entry.first);
  for (const auto& entry : autoGroups) names.insert(entry.first);
  return names;
}

CylindricalFace cylindricalFace(const config::ThermalSurfaceFace& f) {
  CylindricalFace v;
  v.r = std::sqrt(f.centroidX * f.centroidX + f.centroidY * f.centroidY);
  v.theta = std::atan2(f.centroidY, f.centroidX);
  // The normal's projection on the radial direction, positive when it points away from the z axis.
  // Centroid (3, 4) with normal (0.6, 0.8) gives r = 5 and 0.36 + 0.64 = 1.
  v.normalRadial = f.normalX * std::cos(v.theta) + f.normalY * std::sin(v.theta);
  return v;
}

}  // namespace thermal_analysis
