/*
 * Reports which film ports and gap couplings use each external face, and sums face counts and
 * areas by kind of use. External faces are first gathered by key, then tagged with the groups that
 * contain them, then counted once per use by port or coupling. One pass over the finished counts
 * yields both the face rows and the summary. The two writers put these results to CSV and can be
 * called independently.
 */
#include "thermal_analysis/ThermalSurfaceAssignments.h"

#include <cstdio>
#include <set>

#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/WrittenFile.h"
#include "thermal_analysis/ReportLine.h"
#include "thermal_analysis/SurfaceReportSupport.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_analysis {

namespace {

// Uses of one external face. Fixed-temperature, film and flux conditions
// are not among this report's inputs: their counts stay 0.
struct AssignmentAccumulator {
  // A copy of the face, so the entry does not depend on the extracted list.
  config::ThermalSurfaceFace face;
  std::set<std::string> groups;
  // Numbers of uses, not flags: two ports on the same face give ports = 2.
  int ports = 0, gaps = 0, dirichlet = 0, robin = 0, flux = 0;
};

using Accumulators = std::map<config::FaceKey, AssignmentAccumulator>;
using GroupKeys = std::map<std::string, std::vector<config::FaceKey>>;

// The member pointer picks the counter to raise, so ports and gap couplings share this code. A
// text without an entry in groupKeys changes nothing.
void mark(const std::string& text, int AssignmentAccumulator::*count, const GroupKeys& groupKeys,
          Accumulators& faces) {
  const auto keys = groupKeys.find(text);
  if (keys == groupKeys.end()) return;
  for (const config::FaceKey& key : keys->second) {
    const auto face = faces.find(key);
    // Looked up with find, so that a key outside the external faces is skipped and does not create
    // an empty entry.
    if (face != faces.end()) ++(face->second.*count);
  }
}

// Turns the counts of one face into a row; the id is handed in because it depends on the face's
// place in the map. It reads the counts as they are, so all marking must be finished first.
ThermalSurfaceAssignmentRow rowOf(int id, const AssignmentAccumulator& a) {
  const config::ThermalSurfaceFace& f = a.face;
  ThermalSurfaceAssignmentRow row;
  row.face_global_id = id;
  row.bulk_section_id = f.ownerBulkSectionId;
  const auto& sections = conditions.bdf_import_input.bulk_sections;
  const auto section = sections.find(f.ownerBulkSectionId);
  // An id without a known section leaves the name empty.
  if (section != sections.end()) row.bulk_section_name = section->second;
  row.property_id = f.ownerPropertyId;
  row.region_id = f.ownerRegionId;
  row.surface_group_names = joinTextsForCsv(a.groups);
  row.used_by_femh = a.ports > 0;
  row.used_by_gap_coupling = a.gaps > 0;
  row.used_by_dirichlet = a.dirichlet > 0;
  row.used_by_robin = a.robin > 0;
  row.used_by_flux = a.flux > 0;
  // Sums uses over all kinds. One port and two gap couplings give 3, an overlap, as do two ports
  // alone with 2; a face with 0 is unassigned.
  row.assignment_count = a.ports + a.gaps + a.dirichlet + a.robin + a.flux;
  row.is_overlapping_assignment = row.assignment_count >= 2;
  row.is_unassigned_external = row.assignment_count == 0;
  row.area = f.area;
  const CylindricalFace c = cylindricalFace(f);
  row.r = c.r;
  row.theta = c.theta;
  row.z = f.centroidZ;
  row.normal_radial = c.normalRadial;
  row.normal_axial = f.normalZ;
  row.face_class = thermal_network::classifyThermalSurfaceFace(f);
  return row;
}

}  // namespace

void addAssignmentSummary(std::map<std::string, ThermalSurfaceAssignmentSummaryRow>& categories,
                          const std::string& category, double area) {
  // The first face of a category creates a row of zeros, which the lines below then fill.
  ThermalSurfaceAssignmentSummaryRow& row = categories[category];
  row.category = category;
  ++row.face_count;
  row.total_area += area;
}

bool computeThermalSurfaceAssignments(fem::Mesh* mesh, const config::NetworkModel& model,
                                      const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                      const std::vector<config::GapThermalCouplingSpec>& couplings,
                                      const std::map<std::string, int>& namedSurfaces,
                                      const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                      std::vector<ThermalSurfaceAssignmentRow>& rows,
                                      std::vector<ThermalSurfaceAssignmentSummaryRow>& summary, std::string& error) {
  rows.clear();
  summary.clear();
  const thermal_network::SharedFaces held = thermal_network::thermalExternalFacesOf(mesh, error);
  if (!error.empty()) return false;
  const std::vector<config::ThermalSurfaceFace>& extracted = *held;
  // Ordered by face key, which fixes the order of the rows and their ids.
  Accumulators faces;
  for (const config::ThermalSurfaceFace& f : extracted)
    if (f.isExternal) faces[f.key] = AssignmentAccumulator{f, {}};
  // Resolves each group once and keeps its keys, so that ports and couplings naming the same group
  // need no second lookup. A group without external faces gets no entry.
  GroupKeys groupKeys;
  for (const std::string& name : allSurfaceGroupNames(namedSurfaces, autoGroups)) {
    const thermal_network::SharedFaces groupFaces =
        thermal_network::surfaceReferenceFaces(mesh, name, namedSurfaces, autoGroups);
    if (groupFaces == nullptr) continue;
    for (const config::ThermalSurfaceFace& f : *groupFaces) {
      if (!f.isExternal) continue;
      groupKeys[name].push_back(f.key);
      const auto face = faces.find(f.key);
      if (face != faces.end()) face->second.groups.insert(name);
    }
  }
  // Every port element marks its surface anew, so two ports on one surface raise each of its faces
  // by 2.
  for (const config::NetworkElement& e : model.elements)
    if (e.type == config::FEMH) mark(e.surface, &AssignmentAccumulator::ports, groupKeys, faces);
  for (const std::string& text : gapCoupledSurfaceTexts(pairings, couplings))
    mark(text, &AssignmentAccumulator::gaps, groupKeys, faces);

  std::map<std::string, ThermalSurfaceAssignmentSummaryRow> categories;
  double overlapArea = 0.0;
  // Ids count from 0 in key order. They are positions in this report, not ids taken from the mesh.
  int id = 0;
  rows.reserve(faces.size());
  for (const auto& [key, a] : faces) {
    const ThermalSurfaceAssignmentRow row = rowOf(id++, a);
    rows.push_back(row);
    const bool port = row.used_by_femh != 0, gap = row.used_by_gap_coupling != 0;
    const bool overlap = row.assignment_count >= 2;
    // The tests for port only, gap only, both and unassigned put each face in exactly one
    // category, as the other kinds of use stay 0. Their areas therefore add up to the area of all
    // rows.
    if (port && !gap) addAssignmentSummary(categories, "femh_only", row.area);
    if (gap && !port) addAssignmentSummary(categories, "gap_coupling_only", row.area);
    if (port && gap) {
      addAssignmentSummary(categories, "femh_and_gap_overlap", row.area);
      overlapArea += row.area;
    }
    if (row.is_unassigned_external) addAssignmentSummary(categories, "unassigned_external", row.area);
    // This category cuts across the four above: a face with two ports and one gap coupling counts
    // here and in femh_and_gap_overlap. Adding up all summary rows would count it twice.
    if (a.ports >= 2) addAssignmentSummary(categories, "multi_femh_overlap", row.area);
    if (row.used_by_dirichlet && overlap) addAssignmentSummary(categories, "dirichlet_overlap", row.area);
    if (row.used_by_robin && overlap) addAssignmentSummary(categories, "robin_overlap", row.area);
    if (row.used_by_flux && overlap) addAssignmentSummary(categories, "flux_overlap", row.area);
  }
  // Fixes the order of the summary and gives a category without faces a row of zeros, so a
  // successful call yields eight rows whatever the model holds.
  for (const char* category : {"femh_only", "gap_coupling_only", "femh_and_gap_overlap", "unassigned_external",
                               "multi_femh_overlap", "dirichlet_overlap", "robin_overlap", "flux_overlap"}) {
    const auto found = categories.find(category);
    summary.push_back(found != categories.end() ? found->second
                                                : ThermalSurfaceAssignmentSummaryRow{category, 0, 0.0});
  }
  // One warning for the whole surface, with the summed area of the faces that have both kinds of
  // use.
  if (overlapArea > 0.0)
    utility::Checker::printCheck(
        "WARNING: FEMH and gap coupling overlap on external surface area %.15e. Use surface_difference or "
        "exclude_surfaces to avoid double boundary assignment.\n",
        overlapArea);
  return true;
}

bool writeThermalSurfaceAssignmentsCsv(const char* path, const std::vector<ThermalSurfaceAssignmentRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "face_global_id,bulk_section_id,bulk_section_name,property_id,region_id,surface_group_names,used_by_femh,"
      "used_by_gap_coupling,used_by_dirichlet,used_by_robin,used_by_flux,assignment_count,"
      "is_overlapping_assignment,is_unassigned_external,area,r,theta,z,normal_radial,normal_axial,face_class\n",
      file);
  int error = 0;
  {
    // The block ends the writer's life before the file is closed, and the saved error lets
    // closeWritten take a failed flush into account.
    io::BlockWriter out(file);
    for (const ThermalSurfaceAssignmentRow& r : rows)
      putReportLine(out, r.face_global_id, r.bulk_section_id, io::csvCell(r.bulk_section_name), r.property_id,
                    r.region_id, io::csvCell(r.surface_group_names), r.used_by_femh, r.used_by_gap_coupling,
                    r.used_by_dirichlet, r.used_by_robin, r.used_by_flux, r.assignment_count,
                    r.is_overlapping_assignment, r.is_unassigned_external, r.area, r.r, r.theta, r.z, r.normal_radial,
                    r.normal_axial, r.face_class);
    error = out.flush() ? 0 : out.error();
  }
  // Here the outcome of writing and closing is the return value, unlike in
  // writeThermalSurfaceFacesCsv, which passes it to requireWritten.
  return io::closeWritten(file, path, error);
}

bool writeThermalSurfaceAssignmentSummaryCsv(const char* path,
                                             const std::vector<ThermalSurfaceAssignmentSummaryRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs("category,face_count,total_area\n", file);
  // Categories go out without csvCell; the names set in computeThermalSurfaceAssignments contain
  // no commas or quotes.
  for (const ThermalSurfaceAssignmentSummaryRow& r : rows)
    std::fprintf(file, "%s,%d,%.15e\n", r.category.c_str(), r.face_count, r.total_area);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
