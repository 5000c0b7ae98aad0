#pragma once
// Where each thermal component's heat goes: its volume heat, what leaves it
// through fixed temperatures, films and given fluxes, what it gives to the
// network through film-coefficient ports, what it exchanges with other
// components through gaps and interface resistances, the residual and its
// temperatures.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalComponentHeatBalanceRow {
  int component_id = 0;
  std::string component_name;
  std::string bulk_sections;
  int num_elements = 0;
  int num_nodes = 0;
  double qvol_heat = 0.0;
  double femh_outflow = 0.0;
  double dirichlet_outflow = 0.0;
  double robin_outflow = 0.0;
  double specified_flux_outflow = 0.0;
  double gap_heat_outflow = 0.0;
  double gap_heat_inflow = 0.0;
  double net_gap_heat_outflow = 0.0;
  double interface_heat_outflow = 0.0;
  double interface_heat_inflow = 0.0;
  double net_interface_heat_outflow = 0.0;
  double component_balance_residual = 0.0;
  double component_balance_relative_error = 0.0;
  double average_temperature = 0.0;
  double min_temperature = 0.0;
  double max_temperature = 0.0;
  double qvol_weighted_average_temperature = 0.0;
};

// Heat carried from one component to another (a gap face pair's flow):
// positive from source to target; a component id below 0 is outside.
struct ComponentHeatExchange {
  int source_component_id = -1;
  int target_component_id = -1;
  double heat_source_to_target = 0.0;
};

// boundary: the boundary heat report of the same solution. Its per-node and
// per-face heats, the ones the global balance sums, are placed in the
// components they leave: a fixed node's in the node's, a face's film, flux
// and port heat in its parent element's. Without it the fixed, film and
// flux columns stay 0 and each port's heat is shared over its faces'
// components by their mean-node film heat.
bool computeThermalComponentHeatBalance(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                        const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                        const std::vector<thermal_network::FEMHPortResult>& ports,
                                        const std::vector<ComponentHeatExchange>& gapFlows,
                                        const std::vector<InterfaceThermalResistanceFlowRow>& interfaceFlows,
                                        const std::vector<double>& solution,
                                        std::vector<ThermalComponentHeatBalanceRow>& rows, std::string& error,
                                        const thermal_network::ThermalFEMBoundaryHeatReport* boundary = nullptr);

// "thermal_component_heat_balance.csv".
bool writeThermalComponentHeatBalanceCsv(const char* path, const std::vector<ThermalComponentHeatBalanceRow>& rows);

}  // namespace thermal_analysis
