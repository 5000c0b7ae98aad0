/*
 * Turns the solved node temperatures into one row per surface group and writes the rows as CSV.
 * Each group name is resolved to its faces, each face gets the mean of its nodes' temperatures,
 * and those means are combined by area. Port and gap use is decided by looking the group's name up
 * in two sets built before the loop. The solution must belong to the same mesh, since temperatures
 * are looked up through the mesh's nodes.
 */
#include "thermal_analysis/ThermalSurfaceTemperatures.h"

#include <cfloat>
#include <cstdio>
#include <set>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/NodeTemperature.h"
#include "thermal_analysis/SurfaceReportSupport.h"
#include "thermal_analysis/ThermalComponents.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

// A node's temperature by id: solved, else given; false for neither.
bool nodeTemperature(const fem::NodeSet& nodes, int id, const std::vector<double>& solution, double& t) {
  // The search gives a position, not a promise of a match, so the id found there is compared
  // before the node is used. An id missing from the mesh ends as false, like a node without a
  // temperature.
  const int at = nodes.findNode(0, nodes.no_nodes - 1, id);
  return at >= 0 && nodes.nodes[at].id == id && solvedNodeTemperature(nodes.nodes[at], solution, true, t);
}

}  // namespace

bool computeThermalSurfaceTemperatureSummaries(
    fem::Mesh* mesh, const config::NetworkModel& model, const std::vector<config::GapPairingDiagnosticSpec>& pairings,
    const std::vector<config::GapThermalCouplingSpec>& couplings, const std::map<std::string, int>& namedSurfaces,
    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, const std::vector<double>& solution,
    std::vector<ThermalSurfaceTemperatureSummaryRow>& rows, std::string& error) {
  // Both outputs are reset first. If a later group cannot be resolved, rows still holds the groups
  // before it, so only a true return means a complete table.
  rows.clear();
  error.clear();
  if (mesh == nullptr || !mesh->nodeSet) {
    error = "surface temperature summary requires a valid FEM mesh.";
    return false;
  }
  const fem::NodeSet& nodes = *mesh->nodeSet;
  const std::set<std::string> ports = femhSurfaceTexts(model);
  const std::vector<std::string> coupledTexts = gapCoupledSurfaceTexts(pairings, couplings);
  const std::set<std::string> coupled(coupledTexts.begin(), coupledTexts.end());
  for (const std::string& name : allSurfaceGroupNames(namedSurfaces, autoGroups)) {
    const thermal_network::SharedFaces faces =
        thermal_network::surfaceReferenceFaces(mesh, name, namedSurfaces, autoGroups);
    // A name that resolves to nothing fails the whole summary, whereas a group that resolves but
    // has no faces is passed over without a row.
    if (faces == nullptr) {
      error = "surface temperature summary could not resolve surface group '" + name + "'.";
      return false;
    }
    if (faces->empty()) continue;
    ThermalSurfaceTemperatureSummaryRow row;
    row.surface_group_name = name;
    row.used_by_femh = ports.count(name) > 0;
    row.used_by_gap_coupling = coupled.count(name) > 0;
    // The ranges start inverted so that the first temperature sets both ends; they must not reach
    // the report unless a face was counted.
    row.min_face_average_temperature = row.min_node_temperature = DBL_MAX;
    row.max_face_average_temperature = row.max_node_temperature = -DBL_MAX;
    double weighted = 0.0;
    std::set<int> sections, properties;
    for (const config::ThermalSurfaceFace& f : *faces) {
      double sum = 0.0;
      int count = 0;
      for (int id : f.nodeIds) {
        double t = 0.0;
        // Nodes without a temperature are left out of the mean instead of counting as 0: a face
        // with 300, 310 and 320 on three of its four nodes averages 310.
        if (!nodeTemperature(nodes, id, solution, t)) continue;
        sum += t;
        ++count;
        if (t < row.min_node_temperature) row.min_node_temperature = t;
        if (t > row.max_node_temperature) row.max_node_temperature = t;
      }
      // A face with no temperature at all is dropped here, before the count and the area, so both
      // cover only the faces behind the averages and may be below the group's full size.
      if (count == 0) continue;
      const double mean = sum / count;
      ++row.face_count;
      row.total_area += f.area;
      // Weighting by area keeps small faces from dominating: means of 300 and 400 on areas 1 and 3
      // give 1500 / 4 = 375, not 350.
      weighted += f.area * mean;
      if (mean < row.min_face_average_temperature) row.min_face_average_temperature = mean;
      if (mean > row.max_face_average_temperature) row.max_face_average_temperature = mean;
      // A negative id means the face has no section, so it is not listed; property ids are listed
      // as they are.
      if (f.ownerBulkSectionId >= 0) sections.insert(f.ownerBulkSectionId);
      properties.insert(f.ownerPropertyId);
    }
    if (row.face_count > 0) {
      row.area_weighted_average_temperature = row.total_area > 0.0 ? weighted / row.total_area : 0.0;
      row.bulk_sections = joinIntSetForCsv(sections);
      row.property_ids = joinIntSetForCsv(properties);
    } else {
      // No face had a temperature, so the inverted start values are replaced by 0. The group still
      // gets its row, and face_count 0 tells these zeros from real temperatures.
      row.min_face_average_temperature = row.max_face_average_temperature = 0.0;
      row.min_node_temperature = row.max_node_temperature = 0.0;
    }
    rows.push_back(row);
  }
  return true;
}

// The order of the values must follow the header text above the loop, as nothing else ties the two
// together. Names and id lists go through csvCell, since they are free text or joined lists.
bool writeThermalSurfaceTemperatureSummaryCsv(const char* path,
                                              const std::vector<ThermalSurfaceTemperatureSummaryRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "surface_group_name,face_count,total_area,area_weighted_average_temperature,min_face_average_temperature,"
      "max_face_average_temperature,min_node_temperature,max_node_temperature,bulk_sections,property_ids,"
      "used_by_femh,used_by_gap_coupling,used_by_dirichlet,used_by_robin,used_by_flux\n",
      file);
  for (const ThermalSurfaceTemperatureSummaryRow& r : rows)
    std::fprintf(file, "%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%d,%d,%d,%d,%d\n",
                 io::csvCell(r.surface_group_name).c_str(), r.face_count, r.total_area,
                 r.area_weighted_average_temperature, r.min_face_average_temperature,
                 r.max_face_average_temperature, r.min_node_temperature, r.max_node_temperature,
                 io::csvCell(r.bulk_sections).c_str(), io::csvCell(r.property_ids).c_str(), r.used_by_femh,
                 r.used_by_gap_coupling, r.used_by_dirichlet, r.used_by_robin, r.used_by_flux);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
