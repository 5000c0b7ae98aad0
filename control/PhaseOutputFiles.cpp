#include "control/PhaseOutputFiles.h"

#include <filesystem>
#include <system_error>

#include "core/Conditions.h"
#include "core/RunFailure.h"

namespace controller {

namespace {

namespace fs = std::filesystem;

bool isKept(const char* path, const std::vector<const char*>& keep) {
  for (const char* kept : keep) {
    if (kept == nullptr || *kept == '\0') continue;
    std::error_code ec;
    if (fs::equivalent(path, kept, ec)) return true;
  }
  return false;
}

}  // namespace

const std::vector<const char*>& phaseOutputFiles(RunPhase phase) {
  static const std::vector<const char*> preprocess = {
      "element_h_matrices", "boundary_faces.csv", "boundary_faces.vtk", "mesh.vtk", "post_geom.neu",
      "post_geom.orm", "thermal_volume_heat_sources.csv", "structural_cyclic_sector_constraints.csv",
      "structural_radial_support_constraints.csv"};
  static const std::vector<const char*> systemMatrices = {
      "system_matrices", "load_vector", "matrix.mm", "RHS.mm", "mass_matrix",
      "thermal_matrix_diagnostics.csv", "thermal_coupled_dense_row_sums.csv",
      "thermal_gap_coupling_assembly.csv",
      "thermal_gap_coupling_summary.csv", "thermal_interface_resistance_node_pairs.csv",
      "thermal_interface_resistance_node_splits.csv", "thermal_interface_resistance_summary.csv",
      "contact_penalty_assembly.csv"};
  // The linear solve's files, then the modal solve's.
  static const std::vector<const char*> solve = {"solution",
                                                 "solution.mm",
                                                 "modal_frequencies.csv",
                                                 "modal_modes.csv",
                                                 "modal_modes.vtk",
                                                 "modal_modes.neu",
                                                 "modal_modes_cyclic_full.vtk",
                                                 "modal_cyclic_full_expansion.csv"};
  static const std::vector<const char*> postprocess = {
      "output_electric_file", "electric_result.vtk", "electric.neu", "electric.orm",
      "output_thermal_file", "thermal_result.vtk", "thermal.neu", "thermal.orm",
      "boundary_heat_flux.csv", "boundary_heat_flux_by_group.csv", "thermal_fem_volume_heat.csv",
      "thermal_fem_boundary_heat.csv", "thermal_global_heat_balance.csv",
      "thermal_bdf_import_summary.csv", "thermal_bdf_element_type_summary.csv",
      "thermal_bdf_property_material_summary.csv", "thermal_bdf_material_cards.csv",
      "thermal_bdf_card_summary.csv", "thermal_network_nodes.csv", "thermal_network_element_flows.csv",
      "thermal_femh_ports.csv", "thermal_network_balance.csv", "thermal_coupled_heat_balance.csv",
      "thermal_component_heat_balance.csv", "thermal_cooling_path_summary.csv",
      "thermal_interface_resistance_flows.csv", "thermal_interface_resistance_flow_summary.csv",
      "thermal_gap_face_pairs.csv", "thermal_gap_pair_summary.csv", "thermal_gap_thermal_diagnostics.csv",
      "thermal_gap_thermal_summary.csv", "thermal_gap_coupling_flows.csv",
      "thermal_gap_coupling_flow_summary.csv", "thermal_gap_h_model_summary.csv",
      "thermal_gap_coupling_case_summary.csv", "thermal_boundary_coverage.csv",
      "thermal_mesh_connectivity.csv", "thermal_surface_assignment.csv",
      "thermal_surface_assignment_summary.csv", "thermal_surface_faces.csv",
      "thermal_surface_geometry_summary.csv", "thermal_surface_groups.csv",
      "thermal_surface_temperature_summary.csv", "structural_displacement.vtk",
      "structural_load_balance.csv", "displacement.neu", "displacement.orm", "contact_state.csv",
      "contact_debug.vtk"};
  switch (phase) {
    case RunPhase::PREPROCESS:
      return preprocess;
    case RunPhase::SYSTEM_MATRICES:
      return systemMatrices;
    case RunPhase::SOLVE:
      return solve;
    case RunPhase::POSTPROCESS:
    default:
      return postprocess;
  }
}

void removeEarlierResults(const Conditions& record, const std::vector<const char*>& keep) {
  const std::pair<RunPhase, bool> phases[] = {
      {RunPhase::PREPROCESS, record.PRE_PROCESSING == 1},
      {RunPhase::SYSTEM_MATRICES, record.MAKE_SYSTEM_MATRICES == 1},
      {RunPhase::SOLVE, record.SOLVE_EQUATION == 1},
      {RunPhase::POSTPROCESS, record.POST_PROCESSING == 1},
  };
  for (const auto& [phase, on] : phases) {
    if (!on) continue;
    for (const char* path : phaseOutputFiles(phase))
      if (!isKept(path, keep)) utility::removeEarlierFile(path);
  }
}

}  // namespace controller
