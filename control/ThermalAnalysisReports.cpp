// Read top to bottom in the order the reports are made: the surface
// summaries and faces, the surface uses, the components, then the interface
// flows with the component balance and the cooling paths they lead to.
#include "control/ThermalAnalysisReports.h"

#include <string>

#include "control/ThermalNetworkReports.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "thermal_analysis/ComponentHeatBalance.h"
#include "thermal_analysis/CoolingPathSummary.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/SurfaceReferences.h"
#include "thermal_analysis/ThermalComponents.h"

namespace controller {

namespace {

// Two kinds of failure part here: a computation that returns false leaves a log line and no new
// table, while the outcome of the write is handed to requireWritten with the table's name.
void writeSurfaceFaces(fem::Mesh* mesh) {
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  std::vector<thermal_analysis::ThermalSurfaceFaceDiagnostic> rows;
  std::string error;
  if (!thermal_analysis::computeThermalSurfaceFaceDiagnostics(mesh, network.surface_groups,
                                                              network.thermal_surface_groups, rows, error)) {
    utility::Checker::printCheck("Thermal surface face diagnostics skipped: %s\n", error.c_str());
    return;
  }
  utility::requireWritten(thermal_analysis::writeThermalSurfaceFacesCsv(io::kSurfaceFacesTable, rows),
                          io::kSurfaceFacesTable);
}

// The node pairs that the interface resistances and the gap couplings join
// by a positive conductance, as the solved system holds them.
std::vector<thermal_analysis::ThermalNodeLink> conductiveLinks(const thermal_analysis::GapCouplingsOfPhase& gap) {
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  std::vector<thermal_analysis::ThermalNodeLink> links;
  // A pair with zero conductance carries no heat between its two nodes and must not count as
  // joined, or the connectivity report would be told of a link that the solution does not have.
  // With conductances 2.0 and 0.0, only the first pair becomes a link.
  for (const auto& pair : network.interface_resistance_node_pairs)
    if (pair.node_pair_conductance > 0.0) links.push_back({pair.original_node_id, pair.duplicate_node_id});
  // Gap rows are used only when couplings are configured and their assembly succeeded; otherwise
  // the interface links alone are returned, so a failed gap assembly does not stop the
  // connectivity report.
  if (network.gap_thermal_couplings.empty() || !gap.assembled) return links;
  for (std::size_t i = 0; i < gap.rows.size(); ++i) {
    const thermal_analysis::GapCouplingRows::Row row = gap.rows[i];
    // Both tests are needed: a row with conductance 1.5 but assembled_pair 0 does not count as
    // assembled and adds no link.
    if (row.head->assembled_pair == 1 && row.pair->node_pair_conductance > 0.0)
      links.push_back({row.pair->source_node_id, row.pair->target_node_id});
  }
  return links;
}

void writeConnectivity(fem::Mesh* mesh, const thermal_analysis::GapCouplingsOfPhase& gap) {
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  std::vector<thermal_analysis::ThermalMeshConnectivityComponent> components;
  std::string error;
  // The links are built afresh for this call, so that parts of the mesh joined only through an
  // interface or a gap can be counted as connected.
  if (!thermal_analysis::computeThermalMeshConnectivity(mesh, network.network_model, network.surface_groups,
                                                        network.thermal_surface_groups, components, error,
                                                        conductiveLinks(gap))) {
    utility::Checker::printCheck("Thermal mesh connectivity skipped: %s\n", error.c_str());
    return;
  }
  utility::requireWritten(
      thermal_analysis::writeThermalMeshConnectivityCsv(io::kMeshConnectivityTable, components),
      io::kMeshConnectivityTable);
}

void writeCoolingPaths(const std::vector<thermal_network::FEMHPortResult>& ports,
                       const std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow>& flows,
                       const std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary>& flowSummaries,
                       double totalQvol) {
  std::vector<thermal_analysis::ThermalCoolingPathSummaryRow> rows;
  // This computation gives no error text, so a false result returns without a line in the log and
  // without writing the table.
  if (!thermal_analysis::computeThermalCoolingPathSummary(
          ports, conditions.thermal_network_input.interface_resistance_summaries, flows, flowSummaries, totalQvol,
          rows))
    return;
  utility::requireWritten(thermal_analysis::writeThermalCoolingPathSummaryCsv(io::kCoolingPathSummaryTable, rows),
                          io::kCoolingPathSummaryTable);
}

// The interface flows, then (when they gave face rows) the component
// balance and the cooling paths.
void writeInterfaceReports(fem::Mesh* mesh, const std::vector<double>& solution,
                           const std::vector<thermal_network::FEMHPortResult>& ports, double totalQvol,
                           const thermal_network::ThermalFEMBoundaryHeatReport* boundary) {
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  // Without interface pairs nothing below runs, so the component balance and cooling paths are not
  // written here either; writeThermalGapReports can still write them when there are gap couplings.
  if (network.interface_resistance_node_pairs.empty()) return;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> flows;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> summaries;
  std::string error;
  if (!thermal_analysis::computeInterfaceThermalResistanceFlows(network.interface_resistance_node_pairs, solution, mesh,
                                                                flows, summaries, error)) {
    utility::Checker::printCheck("Thermal interface resistance flows skipped: %s\n", error.c_str());
    return;
  }
  // Both tables are written before the test for empty flows, so a run whose pairs gave no rows
  // still gets its files.
  utility::requireWritten(
      thermal_analysis::writeInterfaceThermalResistanceFlowsCsv(io::kInterfaceFlowsTable, flows),
      io::kInterfaceFlowsTable);
  utility::requireWritten(thermal_analysis::writeInterfaceThermalResistanceFlowSummaryCsv(
                              io::kInterfaceFlowSummaryTable, summaries),
                          io::kInterfaceFlowSummaryTable);
  if (flows.empty()) return;

  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> balance;
  // The empty braces stand for the gap exchanges, which are not counted at this stage.
  // writeThermalGapReports computes the balance with them and writes it under the same table name,
  // so it has to run after this function.
  if (thermal_analysis::computeThermalComponentHeatBalance(mesh, network.surface_groups, network.thermal_surface_groups,
                                                           ports, {}, flows, solution, balance, error, boundary))
    utility::requireWritten(
        thermal_analysis::writeThermalComponentHeatBalanceCsv(io::kComponentHeatBalanceTable, balance),
        io::kComponentHeatBalanceTable);
  else
    utility::Checker::printCheck("Thermal component heat balance skipped: %s\n", error.c_str());
  // Runs whether or not the balance succeeded, as it takes nothing from it.
  writeCoolingPaths(ports, flows, summaries, totalQvol);
}

}  // namespace

void writeThermalAnalysisReports(fem::Mesh* mesh, const std::vector<double>& solution,
                                 const std::vector<thermal_network::FEMHPortResult>& ports, double totalQvol,
                                 const thermal_network::ThermalFEMBoundaryHeatReport* boundary,
                                 const thermal_analysis::GapCouplingsOfPhase& gap) {
  // The first two reports need only the mesh and the configuration; the surface uses and the
  // interface flows also read the solution, and only the connectivity takes the gap couplings. No
  // rows pass from one of these calls to the next.
  writeThermalSurfaceSummaries(mesh);
  writeSurfaceFaces(mesh);
  writeThermalSurfaceUses(mesh, solution);
  writeConnectivity(mesh, gap);
  writeInterfaceReports(mesh, solution, ports, totalQvol, boundary);
  // The gap block follows the boundary and global balances
  // (writeThermalGapReports).
}

}  // namespace controller
