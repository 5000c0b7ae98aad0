#pragma once
// Heat across a gap as part of the solved system: every accepted face pair
// of a pairing gets the conductance h_equiv x area, split equally over the
// node pairs found by matching the two faces' nodes one to one, each node
// pair stamped as a two-node conductor into the conduction block. A source
// face with mid-side nodes instead stamps its consistent matrix, scaled to
// the same conductance, between its nodes and their matched target nodes.
// Without a block the same pairs and conductances are worked out for the
// reports.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_analysis/GapHeatTransferModels.h"

namespace fem {
class Mesh;
}

namespace thermal_network {
class CoupledSystemRows;
}  // namespace thermal_network

namespace thermal_analysis {

struct GapThermalCouplingAssemblyRow {
  std::string coupling_name, pairing_name, coupling_category, coupling_mode;
  int pair_id = 0;
  int accepted_pair = 0;
  int assembled_pair = 0;
  std::string skip_reason;
  int source_face_index = 0, target_face_index = 0;
  int source_node_id = -1, target_node_id = -1;
  int node_pair_index = -1;
  double node_distance = 0.0;
  double effective_pair_area = 0.0;
  double h_equiv = 0.0;
  double area_resistance = 0.0, layer_thermal_conductivity = 0.0, layer_thickness = 0.0;
  double pair_conductance = 0.0;
  // An equal share of pair_conductance; on a source face with mid-side
  // nodes the node's face weight (pair_conductance / face area) integral
  // N_i dA, negative at the corners of 8-node quadrilaterals.
  double node_pair_conductance = 0.0;
  // Not in the file: the face pair was stamped with its source face's
  // consistent matrix, whose rows add up to the node_pair_conductance.
  bool consistent = false;
};

struct GapThermalCouplingSummary {
  std::string coupling_name, pairing_name, coupling_category, mode, assembly;
  int accepted_face_pair_count = 0, assembled_face_pair_count = 0, skipped_face_pair_count = 0;
  int assembled_node_pair_count = 0;
  double effective_area_sum = 0.0, assembled_area_sum = 0.0;
  double total_pair_conductance = 0.0, total_node_pair_conductance = 0.0;
  double equivalent_resistance = 0.0;
  double max_node_match_distance = 0.0;
  double min_node_pair_conductance = 0.0, max_node_pair_conductance = 0.0, avg_node_pair_conductance = 0.0;
  GapHModelResult model;
  // Not in the file: the coupling's node_match_tolerance and the smallest
  // nearest-node distance met on its accepted pairs (largest double when
  // none was measured), which tell a user why pairs were skipped.
  double node_match_tolerance = 0.0;
  double smallest_node_match_distance = 0.0;
  // Not in the file: the stamped face pairs whose source face brought its
  // consistent matrix (mid-side nodes) and those shared equally.
  int consistent_face_pair_count = 0, lumped_face_pair_count = 0;
  // Not in the file: the pairing's two surfaces, their face counts and the
  // source surface's area, against which the stamped area is judged.
  std::string source_surface, target_surface;
  int source_face_count = 0, target_face_count = 0;
  double source_surface_area = 0.0;
};

// matrix may be null (reports only); otherwise its dimension must be n.
bool assembleGapThermalCouplings(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                 const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                 const std::map<std::string, int>& namedSurfaces,
                                 const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, int n,
                                 thermal_network::CoupledSystemRows* matrix,
                                 std::vector<GapThermalCouplingAssemblyRow>& rows,
                                 std::vector<GapThermalCouplingSummary>& summaries, std::string& error);

bool writeGapThermalCouplingAssemblyCsv(const char* path, const std::vector<GapThermalCouplingAssemblyRow>& rows);
bool writeGapThermalCouplingSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries);
bool writeGapHModelSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries);

// "inf" for a resistance beyond the largest double (NaN too), else "%.15e".
std::string resistanceText(double resistance);

}  // namespace thermal_analysis
