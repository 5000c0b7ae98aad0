// Read top to bottom: each report is computed from the run's record and
// written; a report that cannot be computed says why in the check log and
// the block goes on (the gap block stops where a later report needs an
// earlier one's rows).
#include "control/ThermalNetworkReports.h"

#include <string>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "thermal_analysis/ComponentHeatBalance.h"
#include "thermal_analysis/CoolingPathSummary.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapSideTemperatures.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_analysis/GapThermalDiagnostics.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/ThermalBoundaryCoverage.h"
#include "thermal_analysis/ThermalSurfaceAssignments.h"
#include "thermal_analysis/ThermalSurfaceGeometry.h"
#include "thermal_analysis/ThermalSurfaceGroupSummaries.h"
#include "thermal_analysis/ThermalSurfaceTemperatures.h"

namespace controller {

namespace {

// The format must hold exactly one %s, which takes the error text; passing that text as an
// argument keeps a percent sign inside it from being read as a format.
void skipped(const char* format, const std::string& error) { utility::Checker::printCheck(format, error.c_str()); }

}  // namespace

// Makes three independent reports from the mesh and the configured surface groups; none needs the
// temperatures, so no solution is passed. A failure in one leaves its table unwritten and the next
// still runs.
void writeThermalSurfaceSummaries(fem::Mesh* mesh) {
  using namespace thermal_network;
  const config::THERMAL_NETWORK_INPUT& in = conditions.thermal_network_input;
  std::string error;

  thermal_analysis::ThermalBoundaryCoverageReport coverage;
  if (thermal_analysis::computeThermalBoundaryCoverage(mesh, in.network_model, in.surface_groups,
                                                       in.thermal_surface_groups, coverage, error))
    utility::requireWritten(
        thermal_analysis::writeThermalBoundaryCoverageCsv(io::kBoundaryCoverageTable, coverage),
        io::kBoundaryCoverageTable);
  else
    skipped("Thermal boundary coverage skipped: %s\n", error);

  std::vector<thermal_analysis::ThermalSurfaceGroupSummary> groups;
  if (thermal_analysis::computeThermalSurfaceGroupSummaries(mesh, in.network_model, in.surface_groups,
                                                            in.thermal_surface_groups, groups, error))
    utility::requireWritten(thermal_analysis::writeThermalSurfaceGroupsCsv(io::kSurfaceGroupsTable, groups),
                            io::kSurfaceGroupsTable);
  else
    skipped("Thermal surface group summary skipped: %s\n", error);

  std::vector<thermal_analysis::ThermalSurfaceGeometrySummary> geometry;
  if (thermal_analysis::computeThermalSurfaceGeometrySummaries(mesh, in.surface_groups, in.thermal_surface_groups,
                                                               geometry, error))
    utility::requireWritten(
        thermal_analysis::writeThermalSurfaceGeometrySummaryCsv(io::kSurfaceGeometrySummaryTable, geometry),
        io::kSurfaceGeometrySummaryTable);
  else
    skipped("Thermal surface geometry summary skipped: %s\n", error);
}

// Both computations take the gap pairing and coupling settings beside the surface groups, but only
// the second reads the solution. They are independent: temperatures are still summarised when the
// assignments could not be made.
void writeThermalSurfaceUses(fem::Mesh* mesh, const std::vector<double>& solution) {
  using namespace thermal_network;
  const config::THERMAL_NETWORK_INPUT& in = conditions.thermal_network_input;
  std::string error;

  std::vector<thermal_analysis::ThermalSurfaceAssignmentRow> assignments;
  std::vector<thermal_analysis::ThermalSurfaceAssignmentSummaryRow> categories;
  if (thermal_analysis::computeThermalSurfaceAssignments(mesh, in.network_model, in.gap_pairing_diagnostics,
                                                         in.gap_thermal_couplings, in.surface_groups,
                                                         in.thermal_surface_groups, assignments, categories, error)) {
    utility::requireWritten(
        thermal_analysis::writeThermalSurfaceAssignmentsCsv(io::kSurfaceAssignmentTable, assignments),
        io::kSurfaceAssignmentTable);
    utility::requireWritten(
        thermal_analysis::writeThermalSurfaceAssignmentSummaryCsv(io::kSurfaceAssignmentSummaryTable, categories),
        io::kSurfaceAssignmentSummaryTable);
  } else {
    skipped("Thermal surface assignment diagnostics skipped: %s\n", error);
  }

  std::vector<thermal_analysis::ThermalSurfaceTemperatureSummaryRow> temperatures;
  if (thermal_analysis::computeThermalSurfaceTemperatureSummaries(
          mesh, in.network_model, in.gap_pairing_diagnostics, in.gap_thermal_couplings, in.surface_groups,
          in.thermal_surface_groups, solution, temperatures, error))
    utility::requireWritten(thermal_analysis::writeThermalSurfaceTemperatureSummaryCsv(
                                io::kSurfaceTemperatureSummaryTable, temperatures),
                            io::kSurfaceTemperatureSummaryTable);
  else
    skipped("Thermal surface temperature summary skipped: %s\n", error);
}

// Works as a chain: pairs, estimates, coupling assembly, flows, then the balance and paths built
// on those flows. Missing pairs, a missing assembly or failed flows end it, while failed
// estimates, balance or paths do not, since nothing after them reads their rows. Pairs and
// assembly come ready in gap; estimates and flows are computed here.
void writeThermalGapReports(fem::Mesh* mesh, const std::vector<double>& solution,
                            const thermal_analysis::GapCaseInputs& caseInputs,
                            const thermal_analysis::GapCouplingsOfPhase& gap) {
  using namespace thermal_network;
  const config::THERMAL_NETWORK_INPUT& in = conditions.thermal_network_input;
  // The pairing settings are the entry to the whole block: when they are empty, the couplings are
  // not looked at even if some are configured.
  if (in.gap_pairing_diagnostics.empty()) return;
  std::string error;

  // gap carries two flags with two texts: paired with pairingError here, assembled with error
  // further down. The pairs can therefore be reported although the assembly failed.
  if (!gap.paired) {
    skipped("Thermal gap pairing diagnostics skipped: %s\n", gap.pairingError);
    return;
  }
  const std::vector<thermal_analysis::GapFacePairRow>& pairs = gap.pairs;
  utility::requireWritten(thermal_analysis::writeGapFacePairsCsv(io::kGapFacePairsTable, pairs),
                          io::kGapFacePairsTable);
  utility::requireWritten(
      thermal_analysis::writeGapPairSummaryCsv(io::kGapPairSummaryTable, gap.pairSummaries),
      io::kGapPairSummaryTable);

  std::vector<thermal_analysis::GapThermalDiagnosticRow> estimates;
  std::vector<thermal_analysis::GapThermalSummary> estimateSummaries;
  // A failure here only loses the two estimate tables. The couplings below take their rows from
  // gap, not from these estimates.
  if (thermal_analysis::computeGapThermalDiagnostics(in.gap_pairing_diagnostics, pairs, estimates, estimateSummaries,
                                                     error)) {
    utility::requireWritten(
        thermal_analysis::writeGapThermalDiagnosticsCsv(io::kGapThermalDiagnosticsTable, estimates),
        io::kGapThermalDiagnosticsTable);
    utility::requireWritten(
        thermal_analysis::writeGapThermalSummaryCsv(io::kGapThermalSummaryTable, estimateSummaries),
        io::kGapThermalSummaryTable);
  } else {
    skipped("Thermal gap thermal diagnostics skipped: %s\n", error);
  }
  // Pairing may be configured without couplings; the block then ends with the pair and estimate
  // tables, leaving the balance and paths from writeInterfaceReports as they are.
  if (in.gap_thermal_couplings.empty()) return;

  // The same pairs and conductances as the system build stamped, for the
  // reports; the files of the build are replaced by identical ones.
  if (!gap.assembled) {
    skipped("Thermal gap coupling post assembly skipped: %s\n", gap.error);
    return;
  }
  const thermal_analysis::GapCouplingRows& assembly = gap.rows;
  const std::vector<thermal_analysis::GapThermalCouplingSummary>& couplings = gap.summaries;
  utility::requireWritten(
      thermal_analysis::writeGapThermalCouplingAssemblyCsv(io::kGapCouplingAssemblyTable, assembly),
      io::kGapCouplingAssemblyTable);
  utility::requireWritten(
      thermal_analysis::writeGapThermalCouplingSummaryCsv(io::kGapCouplingSummaryTable, couplings),
      io::kGapCouplingSummaryTable);
  utility::requireWritten(thermal_analysis::writeGapHModelSummaryCsv(io::kGapHModelSummaryTable, couplings),
                          io::kGapHModelSummaryTable);

  std::vector<thermal_analysis::GapThermalCouplingFlowRow> flows;
  std::vector<thermal_analysis::GapThermalCouplingFlowSummary> flowSummaries;
  // The rows of this step feed the exchanges, paths and case summary below, so a failure ends the
  // block. Balance and path tables already written without the gaps then stay in place.
  if (!thermal_analysis::computeGapThermalCouplingFlows(assembly, solution, mesh, flows, flowSummaries, error)) {
    skipped("Thermal gap coupling flows skipped: %s\n", error);
    return;
  }
  utility::requireWritten(thermal_analysis::writeGapThermalCouplingFlowsCsv(io::kGapCouplingFlowsTable, flows),
                          io::kGapCouplingFlowsTable);
  utility::requireWritten(
      thermal_analysis::writeGapThermalCouplingFlowSummaryCsv(io::kGapCouplingFlowSummaryTable, flowSummaries),
      io::kGapCouplingFlowSummaryTable);

  // The component balance and the cooling paths again, now with the gaps
  // beside the interfaces (whose flows are taken from the solution again).
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> interfaceFlows;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> interfaceSummaries;
  // With no interface pairs the first test is false and the call is skipped, leaving both vectors
  // empty. If the call fails they are emptied, so half-filled rows cannot enter the balance, and
  // the block goes on with the gap flows alone.
  if (!in.interface_resistance_node_pairs.empty() &&
      !thermal_analysis::computeInterfaceThermalResistanceFlows(in.interface_resistance_node_pairs, solution, mesh,
                                                                interfaceFlows, interfaceSummaries, error)) {
    interfaceFlows.clear();
    interfaceSummaries.clear();
  }
  std::vector<thermal_analysis::ComponentHeatExchange> exchanges;
  // One exchange for each flow row, without adding up rows of the same two components: heats of 4
  // and 6 from component 1 to 2 give two exchanges. The value runs from source to target, so
  // swapping the ids would turn its meaning around.
  for (const thermal_analysis::GapThermalCouplingFlowRow& f : flows)
    exchanges.push_back({f.source_component_id, f.target_component_id, f.heat_source_to_target});
  const std::vector<FEMHPortResult> noPorts;
  // The ports may be null in the case inputs. noPorts is a named local so that the reference has
  // an empty list to bind to that lives until the function ends.
  const std::vector<FEMHPortResult>& ports = caseInputs.ports != nullptr ? *caseInputs.ports : noPorts;
  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> balance;
  // Same computation as in writeInterfaceReports, but with the gap exchanges in place of the empty
  // list. It writes to the same table name, so this version is the one that must come last.
  if (thermal_analysis::computeThermalComponentHeatBalance(mesh, in.surface_groups, in.thermal_surface_groups, ports,
                                                           exchanges, interfaceFlows, solution, balance, error,
                                                           caseInputs.boundary))
    utility::requireWritten(
        thermal_analysis::writeThermalComponentHeatBalanceCsv(io::kComponentHeatBalanceTable, balance),
        io::kComponentHeatBalanceTable);
  else
    skipped("Thermal component heat balance skipped: %s\n", error);
  std::vector<thermal_analysis::ThermalCoolingPathSummaryRow> paths;
  const double totalQvol = caseInputs.volume != nullptr ? caseInputs.volume->total_qvol_heat : 0.0;
  // The last argument hands over pointers to the gap settings, coupling summaries, flow rows and
  // flow summaries, which all outlive the call. A false result leaves no log line.
  if (thermal_analysis::computeThermalCoolingPathSummary(
          ports, in.interface_resistance_summaries, interfaceFlows, interfaceSummaries, totalQvol, paths,
          {&in.gap_pairing_diagnostics, &couplings, &flows, &flowSummaries}))
    utility::requireWritten(
        thermal_analysis::writeThermalCoolingPathSummaryCsv(io::kCoolingPathSummaryTable, paths),
        io::kCoolingPathSummaryTable);
  // Made whether or not the balance and paths succeeded, since it needs only the case inputs,
  // couplings, flow summaries and the side temperatures, which are worked out from the solution
  // within the call.
  utility::requireWritten(
      thermal_analysis::writeGapThermalCouplingCaseSummaryCsv(
          io::kGapCouplingCaseSummaryTable, caseInputs, in.gap_thermal_couplings, couplings, flowSummaries,
          thermal_analysis::gapSideTemperatures(mesh, couplings, in.gap_pairing_diagnostics, in.surface_groups,
                                                in.thermal_surface_groups, solution)),
      io::kGapCouplingCaseSummaryTable);
  // Reached only when the assembly and the flows both succeeded, so this log line marks that the
  // chain came to its end; the count is of coupling summaries, not of face pairs.
  utility::Checker::printCheck("Thermal gap coupling reports written: %d couplings\n",
                               static_cast<int>(couplings.size()));
}

}  // namespace controller
