/*
 * Adds up face count, node count and area for the whole external surface, for each surface text
 * used by film ports, and for the external faces that no port uses. Faces are matched by their
 * key: the ports' faces are counted per key, and the external keys without a count form the
 * uncovered remainder. Rows are added after every port has resolved, so a failed call leaves the
 * report empty.
 */
#include "thermal_analysis/ThermalBoundaryCoverage.h"

#include <cstdio>
#include <set>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

struct Accumulator {
  int faces = 0;
  double area = 0.0;
  // A set, so that nodes shared by neighbouring faces count once: two four-node faces with a
  // common edge give 6 nodes, not 8.
  std::set<int> nodes;
  int duplicates = 0;

  void add(const config::ThermalSurfaceFace& f) {
    ++faces;
    area += f.area;
    nodes.insert(f.nodeIds.begin(), f.nodeIds.end());
  }
  ThermalBoundaryCoverageRow row(const std::string& category, const std::string& name) const {
    return {category, name, faces, static_cast<int>(nodes.size()), area, duplicates};
  }
};

}  // namespace

bool computeThermalBoundaryCoverage(fem::Mesh* mesh, const config::NetworkModel& model,
                                    const std::map<std::string, int>& namedSurfaces,
                                    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                    ThermalBoundaryCoverageReport& report, std::string& error) {
  report.rows.clear();
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = "thermal boundary coverage requires a valid FEM mesh.";
    return false;
  }
  // Success is judged by the error text. The shared list must stay held to the end, because the
  // map below stores pointers into it.
  const thermal_network::SharedFaces held = thermal_network::thermalExternalFacesOf(mesh, error);
  if (!error.empty()) return false;
  const std::vector<config::ThermalSurfaceFace>& faces = *held;
  std::map<config::FaceKey, const config::ThermalSurfaceFace*> external;
  Accumulator total;
  for (const config::ThermalSurfaceFace& f : faces) {
    if (!f.isExternal) continue;
    external[f.key] = &f;
    total.add(f);
  }
  std::map<std::string, Accumulator> ports;
  std::map<config::FaceKey, int> portUses;
  for (const config::NetworkElement& e : model.elements) {
    if (e.type != config::FEMH) continue;
    const thermal_network::SharedFaces groupFaces =
        thermal_network::surfaceReferenceFaces(mesh, e.surface, namedSurfaces, autoGroups);
    if (groupFaces == nullptr) {
      error = "FEMH port '" + e.name + "' references unknown surface group '" + e.surface + "'.";
      return false;
    }
    // Ports that name the same surface share one entry. Two ports on a group of 10 external faces
    // give 20 faces, twice the area and 10 duplicates, while the node count stays that of one
    // pass.
    Accumulator& port = ports[e.surface];
    for (const config::ThermalSurfaceFace& f : *groupFaces) {
      if (!f.isExternal) continue;
      port.add(f);
      // The test reads the count before this use: the first use adds no duplicate, and three uses
      // of a face add two. The duplicate is booked on the port that comes later in the model.
      if (portUses[f.key]++ >= 1) {
        ++port.duplicates;
        ++total.duplicates;
      }
    }
  }
  Accumulator uncovered;
  for (const auto& [key, face] : external)
    if (portUses.find(key) == portUses.end()) uncovered.add(*face);
  // The row order is fixed: the total, the port surfaces in ascending text order, then the
  // remainder.
  report.rows.push_back(total.row("external_total", "all"));
  for (const auto& [text, port] : ports) report.rows.push_back(port.row("femh", text));
  report.rows.push_back(uncovered.row("uncovered_external", "not_assigned_to_femh"));
  return true;
}

bool writeThermalBoundaryCoverageCsv(const char* path, const ThermalBoundaryCoverageReport& report) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs("category,name,face_count,node_count,total_area,duplicate_face_count\n", file);
  for (const ThermalBoundaryCoverageRow& r : report.rows)
    std::fprintf(file, "%s,%s,%d,%d,%.15e,%d\n", io::csvCell(r.category).c_str(), io::csvCell(r.name).c_str(), r.face_count,
                 r.node_count, r.total_area, r.duplicate_face_count);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
