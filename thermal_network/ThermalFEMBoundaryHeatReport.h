#pragma once
// The heat leaving the conduction model per boundary: one conductive row per
// boundary group (the heat its faces pass out of the solved system, see
// BoundaryFaceHeat.h), one row per film-coefficient ("robin") or specified heat-flux
// source with the heat its boundary condition removes, and in network runs
// one row per film-coefficient port. Positive heat leaves the model.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_network/BoundaryFaceHeat.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace fem {
class Mesh;
class PotentialSourceSet;
}  // namespace fem

namespace thermal_network {

struct ThermalFEMBoundaryHeatRow {
  std::string
      boundary_type;  // "dirichlet", "conductive_boundary_external", "robin", "specified_flux", "femh"
  int boundary_id = 0;
  std::string boundary_name;
  int face_count = 0;
  int node_count = 0;
  int fixed_node_count = 0;
  double total_area = 0.0;
  double total_heat = 0.0;
  double average_temperature = 0.0;
  double reference_temperature = 0.0;
  double equivalent_h = 0.0;
  bool include_in_fem_balance = false;
};

struct ThermalFEMBoundaryHeatReport {
  std::vector<ThermalFEMBoundaryHeatRow> rows;
  double femh_outflow_heat = 0.0;
  double dirichlet_outflow_heat = 0.0;
  double robin_outflow_heat = 0.0;
  double specified_flux_outflow_heat = 0.0;
  double conductive_boundary_net_heat = 0.0;
  // The positive parts, node by node and face by face, of what leaves
  // through fixed temperatures, films and given fluxes, and of what leaves
  // through the port faces: with the volume heat, the heat passing through
  // the model (HeatPassingThrough.h), which scales the balances.
  double positive_condition_outflow_heat = 0.0;
  double positive_port_outflow_heat = 0.0;
  // The per-node and per-face heats the totals sum, for the component
  // balance to place.
  boundary_result_detail::BoundaryFaceHeat face_heat;
};

// Clears the report; false only for a missing mesh or element set. A group
// is a "dirichlet" row when its own condition fixes temperatures; its heat
// is then the fixed nodes' part alone, any film, flux or port on it being
// counted by that condition's row, so no heat is counted twice. Other groups
// are "conductive_boundary_external" rows (information, outside the balance)
// with the heat their faces pass, films and ports included.
// ports: what network ports take (see BoundaryFaceHeat.h and
// portBoundaryHeat), counted in their "femh" rows.
// faceHeat: the faces' heat as computeMeshBoundaryFaceHeat gives it for the
// same solution, sources and ports, when the caller has it; computed here
// otherwise.
// knownGradient: the element-mean gradients the field post-processing took
// from the same solution; whether a face's element has one decides whether
// the face counts, as in the flux file.
bool computeThermalFEMBoundaryHeatReport(fem::Mesh* mesh, const std::vector<double>& solution,
                                         const fem::PotentialSourceSet* sources,
                                         const std::map<std::string, int>& surfaceGroups,
                                         ThermalFEMBoundaryHeatReport& report,
                                         const PortBoundaryHeat& ports = {},
                                         const boundary_result_detail::BoundaryFaceHeat* faceHeat = nullptr,
                                         const boundary_result_detail::KnownGradient& knownGradient = {});

// Node id -> h * (the node's row of the port's face matrix times the
// temperatures - weight * T_circuit), on lumped faces h * weight * (T_node -
// T_circuit), summed over the ports whose faces hold that fixed node; ports
// and results in the same order, femTemperatures by equation id.
std::map<int, double> portDrawAtFixedNodes(const std::vector<thermal_network::FEMHSurfaceData>& ports,
                                           const std::vector<thermal_network::FEMHPortResult>& results,
                                           const std::vector<double>& femTemperatures);

// Both parts of PortBoundaryHeat for the ports of an evaluated network.
PortBoundaryHeat portBoundaryHeat(const std::vector<thermal_network::FEMHSurfaceData>& ports,
                                  const thermal_network::ThermalFEMHCoupledResult& result);

// One "femh" row per port of an evaluated network, in port order: the heat
// each port takes from the conduction model into the network. Its
// boundary_id is the surface property number the port's surface names (a
// named surface's number or the number written as text); 0 for an
// automatic surface group, whose faces may lie in several groups.
void appendThermalFEMHBoundaryRows(ThermalFEMBoundaryHeatReport& report,
                                   const std::vector<thermal_network::FEMHPortResult>& ports,
                                   const std::map<std::string, int>& surfaceGroups = {},
                                   const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups = {});

// "thermal_fem_boundary_heat.csv". False for a null path or a file that
// cannot be written.
bool writeThermalFEMBoundaryHeatCsv(const char* path, const ThermalFEMBoundaryHeatReport& report);

}  // namespace thermal_network
