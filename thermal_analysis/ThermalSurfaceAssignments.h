/*
 * Declares the data and entry points of a per-face usage report. One call fills two tables from
 * the mesh, the network model, the gap specifications and the surface groups: a row per face and a
 * row per category. Each table then has its own CSV writer, so the compute call has to come before
 * the writers.
 */
#pragma once
// Every external face with the features that use it (film-coefficient
// ports, gap couplings), so faces that nothing covers and faces that two
// features claim show up; and the faces and area per assignment category.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalSurfaceAssignmentRow {
  // The section starts at -1 because 0 counts as a real section: the surface temperature summary
  // likewise drops only negative section ids.
  int face_global_id = 0, bulk_section_id = -1;
  std::string bulk_section_name;
  int property_id = 0, region_id = 0;
  std::string surface_group_names;
  int used_by_femh = 0, used_by_gap_coupling = 0, used_by_dirichlet = 0, used_by_robin = 0, used_by_flux = 0;
  int assignment_count = 0, is_overlapping_assignment = 0, is_unassigned_external = 0;
  double area = 0.0, r = 0.0, theta = 0.0, z = 0.0, normal_radial = 0.0, normal_axial = 0.0;
  std::string face_class;
};

struct ThermalSurfaceAssignmentSummaryRow {
  std::string category;
  int face_count = 0;
  double total_area = 0.0;
};

// The map is keyed by the category text, so walking it gives the categories in string order,
// whatever order the faces came in.
void addAssignmentSummary(std::map<std::string, ThermalSurfaceAssignmentSummaryRow>& categories,
                          const std::string& category, double area);

// Results come back through rows and summary and the reason for a failure through error, so check
// the return value before using them.
bool computeThermalSurfaceAssignments(fem::Mesh* mesh, const config::NetworkModel& model,
                                      const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                      const std::vector<config::GapThermalCouplingSpec>& couplings,
                                      const std::map<std::string, int>& namedSurfaces,
                                      const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                      std::vector<ThermalSurfaceAssignmentRow>& rows,
                                      std::vector<ThermalSurfaceAssignmentSummaryRow>& summary, std::string& error);

bool writeThermalSurfaceAssignmentsCsv(const char* path, const std::vector<ThermalSurfaceAssignmentRow>& rows);
bool writeThermalSurfaceAssignmentSummaryCsv(const char* path,
                                             const std::vector<ThermalSurfaceAssignmentSummaryRow>& rows);

}  // namespace thermal_analysis
