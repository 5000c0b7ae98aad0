#pragma once
// Heat across a gap as part of the solved system: over the source face of
// every accepted face pair of a pairing, the heat density h_equiv (T_s(x) -
// T_t(p(x))), p(x) the place of the target surface on the radius through x,
// each side's temperature taken with its own face's shape functions. Its
// matrix h integral nu nu^T dA (nu: the source shape functions at x, then
// minus the target's at p(x)) enters the conduction block. Without a block
// the same face pairs and conductances are worked out for the reports.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_analysis/GapCouplingRows.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapHeatTransferModels.h"

namespace fem {
class Mesh;
}

namespace thermal_network {
class CoupledSystemRows;
}  // namespace thermal_network

namespace thermal_analysis {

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
  // max_node_match_distance: the largest distance from an integration point
  // of the source surface to its place p(x) on the target surface.
  // Not in the file: the area of the accepted source faces whose radius
  // meets no target face, which is not coupled (parts of stamped faces, and
  // whole faces, skipped as no_target_face_on_radius, of which there are
  // unfaced_face_pair_count).
  double uncoupled_area = 0.0;
  int unfaced_face_pair_count = 0;
  // Not in the file: the gap's width (the area-weighted median distance
  // along the radius from the coupled points to their places p(x)), the
  // width beyond which a place counts as far (twice max_gap_distance where
  // the pairing gives one, else twice the median) and the area beyond it.
  // Judged where a matrix is stamped, whose checks read them (0 without).
  double median_width = 0.0, far_width = 0.0, far_area = 0.0;
  bool far_from_limit = false;  // far_width is twice max_gap_distance
  // Not in the file: the pairing's two surfaces, their face counts and the
  // source surface's area, against which the stamped area is judged.
  std::string source_surface, target_surface;
  int source_face_count = 0, target_face_count = 0;
  double source_surface_area = 0.0;
};

// The heat a gap coupling takes out of the model through one boundary face
// (its source face) or puts in (a target face its points land on): the sum
// of weight x node temperature. The heats of a coupling add up to zero.
struct GapFaceHeatWeights {
  int elementId = 0, localFace = -1;  // the face's owner element and its face
  std::vector<std::pair<int, double>> nodeWeights;  // node id, W/K
};

// The heat a gap coupling draws from a node held at a fixed temperature:
// the sum of weight x node temperature (the node's row of the coupling,
// which the solve does not hold), leaving through the coupling.
struct GapHeldNodeWeights {
  int nodeId = 0;
  std::vector<std::pair<int, double>> nodeWeights;  // node id, W/K
};

// matrix may be null (reports only); otherwise its dimension must be n, and
// rhs (size n) takes the terms against held nodes: a face pair touching a
// held node refuses the assembly without it. faceHeat, when given, receives
// the weights of every stamped face pair; heldRows, the held nodes' rows.
// The report's rows are kept with each face pair's shared fields once
// (GapCouplingRows::rows() gives them whole).
bool assembleGapThermalCouplings(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                 const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                 const std::map<std::string, int>& namedSurfaces,
                                 const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, int n,
                                 thermal_network::CoupledSystemRows* matrix, GapCouplingRows& rows,
                                 std::vector<GapThermalCouplingSummary>& summaries, std::string& error,
                                 std::vector<GapFaceHeatWeights>* faceHeat = nullptr,
                                 std::vector<double>* rhs = nullptr,
                                 std::vector<GapHeldNodeWeights>* heldRows = nullptr);

// The same on the face pairs of a pairing run already made over the same
// pairings (computeGapPairingDiagnostics).
bool assembleGapThermalCouplingsOfPairs(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                        const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                        const std::map<std::string, int>& namedSurfaces,
                                        const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                        const std::vector<GapFacePairRow>& pairRows, int n,
                                        thermal_network::CoupledSystemRows* matrix, GapCouplingRows& rows,
                                        std::vector<GapThermalCouplingSummary>& summaries, std::string& error,
                                        std::vector<GapFaceHeatWeights>* faceHeat = nullptr,
                                        std::vector<double>* rhs = nullptr,
                                        std::vector<GapHeldNodeWeights>* heldRows = nullptr);

bool writeGapThermalCouplingAssemblyCsv(const char* path, const GapCouplingRows& rows);
bool writeGapThermalCouplingAssemblyCsv(const char* path, const std::vector<GapThermalCouplingAssemblyRow>& rows);
bool writeGapThermalCouplingSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries);
bool writeGapHModelSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries);

// "inf" for a resistance beyond the largest double (NaN too), else "%.15e".
std::string resistanceText(double resistance);

}  // namespace thermal_analysis
