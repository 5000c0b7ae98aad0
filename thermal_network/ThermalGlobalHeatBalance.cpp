#include "thermal_network/ThermalGlobalHeatBalance.h"

#include <cmath>
#include <cstdio>

#include "core/io/WrittenFile.h"

namespace {

// The residual over the larger of input and output; 0 when both are 0.
double relative(double residual, double a, double b) {
  const double scale = std::fmax(std::fabs(a), std::fabs(b));
  return scale > 0.0 ? residual / scale : 0.0;
}

}  // namespace

namespace post {

GlobalHeatResidual globalHeatResidual(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                      const ThermalFEMBoundaryHeatReport& boundary,
                                      const thermal_network::ThermalNetworkBalance& network,
                                      double networkHeatInput) {
  GlobalHeatResidual g;
  g.output = (boundary.robin_outflow_heat + boundary.dirichlet_outflow_heat) + boundary.specified_flux_outflow_heat +
             network.heatIntoFixedTemperatureNodes;
  g.input = volume.total_rhs_heat + networkHeatInput;
  g.residual = g.input - g.output;
  g.relative = relative(g.residual, g.input, g.output);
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
  const double femTotal = F + (B + D) + S;
  const double femResidual = R - femTotal;
  const GlobalHeatResidual global = globalHeatResidual(volume, boundary, network, networkHeatInput);
  std::fputs(
      "sign_convention,fem_qvol_heat,fem_bdf_qvol_heat,fem_json_volume_heat,fem_rhs_heat,femh_outflow_heat,"
      "dirichlet_outflow_heat,robin_outflow_heat,specified_flux_outflow_heat,"
      "network_fixed_temperature_outflow_heat,fem_total_outflow_heat,fem_balance_residual,"
      "fem_balance_relative_error,network_balance_residual,network_balance_relative_error,"
      "global_balance_residual,global_balance_relative_error,conductive_boundary_net_heat\n",
      f);
  std::fputs("positive_fem_rhs_heat_positive_outflow_from_fem", f);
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
                             relative(femResidual, R, femTotal),
                             network.residualInputMinusOutput,
                             network.relativeResidual,
                             global.residual,
                             global.relative,
                             boundary.conductive_boundary_net_heat};
  for (double v : values) std::fprintf(f, ",%.15e", v);
  std::fputs("\n", f);
  return io::closeWritten(f, path);
}

}  // namespace post
#include "core/io/WrittenFile.h"


namespace thermal_network {

bool writeThermalCoupledHeatBalanceCsv(const char* path, const ThermalFEMVolumeHeatReport& volume,
                                       const ThermalFEMHCoupledResult& result, double networkHeatInput) {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  const double R = volume.total_rhs_heat;
  double P = 0.0;
  for (const FEMHPortResult& port : result.portResults) P += port.totalHeatFlowFemToCircuit;
  const double N = result.balance.heatIntoFixedTemperatureNodes;
  const double input = R + networkHeatInput;
  const double residual = input - N;
  std::fputs(
      "sign_convention,fem_internal_heat,femh_heat_to_circuit,fem_internal_minus_femh_heat,network_heat_input,"
      "network_heat_to_fixed_temperature_nodes,global_residual_input_minus_output,global_relative_residual,"
      "network_residual_input_minus_output,network_relative_residual\n",
      f);
  std::fputs("positive_fem_heat_positive_fem_to_circuit_positive_outflow_to_fixed_temperature", f);
  const double values[9] = {R,
                            P,
                            R - P,
                            result.balance.totalHeatInput,
                            N,
                            residual,
                            relative(residual, N, input),
                            result.balance.residualInputMinusOutput,
                            result.balance.relativeResidual};
  for (double v : values) std::fprintf(f, ",%.15e", v);
  std::fputs("\n", f);
  return io::closeWritten(f, path);
}

}  // namespace thermal_network
