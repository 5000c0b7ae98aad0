/*
 * Sets the heat put into a thermal run against the heat leaving it and writes the result as two
 * one-row tables. Both writers take the balance over the whole model from globalHeatResidual, so
 * their global columns agree for equal arguments. They only combine finished reports, so the
 * volume, boundary and network results passed in must belong to the same solution. Relative errors
 * are taken over the heat passing through, since a net heat can cancel to almost nothing.
 */
#include "thermal_network/ThermalGlobalHeatBalance.h"

#include <cmath>
#include <cstdio>

#include "core/io/WrittenFile.h"
#include "thermal_network/HeatPassingThrough.h"

namespace thermal_network {

namespace {

// The volume heat and, path by path, the positive outflow through fixed
// temperatures, films and fluxes: what both balances of this file count.
thermal_network::HeatPassingThrough conductionModelPassing(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                                           const ThermalFEMBoundaryHeatReport& boundary) {
  // The outflow is already a sum of positive parts, so it goes straight into heat. A net value
  // would not do: 10 out of one face and 10 into another cancel to 0.
  thermal_network::HeatPassingThrough passing;
  passing.source(volume.total_rhs_heat);
  passing.heat += boundary.positive_condition_outflow_heat;
  return passing;
}

}  // namespace

GlobalHeatResidual globalHeatResidual(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                      const ThermalFEMBoundaryHeatReport& boundary,
                                      const thermal_network::ThermalNetworkBalance& network,
                                      double networkHeatInput) {
  GlobalHeatResidual g;
  // Port outflow is left out because it reappears at the network's fixed nodes and would count
  // twice. With volume heat 10, 4 through films and 6 through a port, the network passes on 6, so
  // output is 4 + 6 = 10 and the residual 0.
  g.output = (boundary.robin_outflow_heat + boundary.dirichlet_outflow_heat) + boundary.specified_flux_outflow_heat +
             network.heatIntoFixedTemperatureNodes;
  g.input = volume.total_rhs_heat + networkHeatInput;
  g.residual = g.input - g.output;
  // The ports lie inside: what they pass on leaves through the network's
  // fixed nodes, counted node by node.
  thermal_network::HeatPassingThrough passing = conductionModelPassing(volume, boundary);
  passing.source(networkHeatInput);
  // Handed over one by one because the net sum used for output can cancel: 5 out at one node and 5
  // in at another give 0.
  for (const auto& [node, heat] : network.heatIntoFixedNode) passing.outflow(heat);
  g.relative = passing.relative(g.residual);
  return g;
}

bool writeThermalGlobalHeatBalanceCsv(const char* path,
                                      const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                      const ThermalFEMBoundaryHeatReport& boundary,
                                      const thermal_network::ThermalNetworkBalance& network,
                                      double networkHeatInput) {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  const double R = volume.total_rhs_heat;
  const double F = boundary.femh_outflow_heat;
  const double D = boundary.dirichlet_outflow_heat;
  const double B = boundary.robin_outflow_heat;
  const double S = boundary.specified_flux_outflow_heat;
  const double N = network.heatIntoFixedTemperatureNodes;
  // For the conduction model alone the ports are an exit, so F counts here, unlike in the global
  // balance. R of 10 with F 6 and B 4 leaves a residual of 0.
  const double femTotal = F + (B + D) + S;
  const double femResidual = R - femTotal;
  thermal_network::HeatPassingThrough femPassing = conductionModelPassing(volume, boundary);
  // Keeps the reference heat in step with femTotal, which includes the ports.
  femPassing.heat += boundary.positive_port_outflow_heat;
  const GlobalHeatResidual global = globalHeatResidual(volume, boundary, network, networkHeatInput);
  std::fputs(
      "sign_convention,fem_qvol_heat,fem_bdf_qvol_heat,fem_json_volume_heat,fem_rhs_heat,femh_outflow_heat,"
      "dirichlet_outflow_heat,robin_outflow_heat,specified_flux_outflow_heat,"
      "network_fixed_temperature_outflow_heat,fem_total_outflow_heat,fem_balance_residual,"
      "fem_balance_relative_error,network_balance_residual,network_balance_relative_error,"
      "global_balance_residual,global_balance_relative_error,conductive_boundary_net_heat\n",
      f);
  std::fputs("positive_fem_rhs_heat_positive_outflow_from_fem", f);
  // The order must follow the header, whose first name belongs to the text column: 18 names for 17
  // numbers. D stands before B.
  const double values[17] = {volume.total_qvol_heat,
                             volume.bdf_qvol_heat,
                             volume.json_volume_heat,
                             R,
                             F,
                             D,
                             B,
                             S,
                             N,
                             femTotal,
                             femResidual,
                             femPassing.relative(femResidual),
                             network.residualInputMinusOutput,
                             network.relativeResidual,
                             global.residual,
                             global.relative,
                             boundary.conductive_boundary_net_heat};
  for (double v : values) std::fprintf(f, ",%.15e", v);
  std::fputs("\n", f);
  return io::closeWritten(f, path);
}

}  // namespace thermal_network

namespace thermal_network {

bool writeThermalCoupledHeatBalanceCsv(const char* path, const ThermalFEMVolumeHeatReport& volume,
                                       const thermal_network::ThermalFEMBoundaryHeatReport& boundary,
                                       const ThermalFEMHCoupledResult& result, double networkHeatInput) {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  const double R = volume.total_rhs_heat;
  double P = 0.0;
  // Summed from the solved port results, not taken from the boundary report; without ports it
  // stays 0.
  for (const FEMHPortResult& port : result.portResults) P += port.totalHeatFlowFemToCircuit;
  const thermal_network::GlobalHeatResidual global =
      thermal_network::globalHeatResidual(volume, boundary, result.balance, networkHeatInput);
  std::fputs(
      "sign_convention,fem_internal_heat,femh_heat_to_circuit,fem_internal_minus_femh_heat,network_heat_input,"
      "network_heat_to_fixed_temperature_nodes,global_residual_input_minus_output,global_relative_residual,"
      "network_residual_input_minus_output,network_relative_residual\n",
      f);
  std::fputs("positive_fem_heat_positive_fem_to_circuit_positive_outflow_to_fixed_temperature", f);
  // R - P is the heat left for paths other than the ports, not an error: 10 less 6 gives 4 when
  // films carry 4. The network input column comes from the balance, while networkHeatInput enters
  // only the two global values.
  const double values[9] = {R,
                            P,
                            R - P,
                            result.balance.totalHeatInput,
                            result.balance.heatIntoFixedTemperatureNodes,
                            global.residual,
                            global.relative,
                            result.balance.residualInputMinusOutput,
                            result.balance.relativeResidual};
  for (double v : values) std::fprintf(f, ",%.15e", v);
  std::fputs("\n", f);
  return io::closeWritten(f, path);
}

}  // namespace thermal_network
