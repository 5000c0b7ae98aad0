// Phase 5: reads the solved vector back, hands it with the mesh to the field
// post-processing of the analysis and writes the result files; thermal runs
// add the volume-heat, boundary-heat and global heat-balance reports.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assembly/ContactPenalty.h"
#include "control/HandOverChecks.h"
#include "control/HeatBalanceJudgment.h"
#include "control/MainController.h"
#include "control/PhaseOutputFiles.h"
#include "control/PostprocessSteps.h"
#include "control/ThermalAnalysisReports.h"
#include "control/ThermalNetworkReports.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "core/mesh/Mesh.h"
#include "core/io/RunFailure.h"
#include "core/io/RunFiles.h"
#include "formats/BdfImportDetailReports.h"
#include "formats/BdfImportSummaryCsv.h"
#include "linalg/LinearSolveFiles.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SystemResidual.h"
#include "post/ElectroStaticPostProcessor.h"
#include "post/SolutionVector.h"
#include "post/StructuralPostProcessor.h"
#include "thermal_analysis/GapCouplingsOfPhase.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/NodeTemperature.h"
#include "thermal_network/BoundaryFaceHeat.h"
#include "thermal_network/FEMHSurfaceDataBuilder.h"
#include "thermal_network/ThermalBoundaryHeatFlux.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"
#include "thermal_network/ThermalNetworkResultFiles.h"
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalGlobalHeatBalance.h"
#include "thermal_network/ThermalNetworkBalance.h"

namespace controller {

namespace {

const double kResultTime = 0.001;

void writeBdfImportSummaries(fem::Mesh* mesh) {
  const config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  // The densities the preprocessing applied, else those of the import.
  const std::map<int, double>& qvol = bdf.element_qvol.empty() ? bdf.element_bdf_qvol : bdf.element_qvol;
  utility::requireWritten(
      io::writeBdfImportSummaryCsv(io::kBdfImportSummaryTable, mesh, bdf.import_summary, bdf.bulk_section_summaries,
                                   bdf.element_metadata, bdf.element_property_ids, qvol),
      io::kBdfImportSummaryTable);
  utility::requireWritten(
      io::writeBdfElementTypeSummaryCsv(io::kBdfElementTypeSummaryTable, mesh, bdf.bulk_section_summaries,
                                        bdf.element_metadata, bdf.element_property_ids, qvol),
      io::kBdfElementTypeSummaryTable);
  utility::requireWritten(
      io::writeBdfPropertyMaterialSummaryCsv(
          io::kBdfPropertyMaterialSummaryTable, mesh, bdf.bulk_section_summaries, bdf.element_metadata,
          bdf.element_property_ids, qvol, bdf.property_to_material, bdf.property_cards, bdf.material_cards,
          bdf.material_source, bdf.analysis_thermal_conductivity, bdf.analysis_material_source),
      io::kBdfPropertyMaterialSummaryTable);
  utility::requireWritten(io::writeBdfMaterialCardsCsv(io::kBdfMaterialCardsTable, bdf.material_cards),
                          io::kBdfMaterialCardsTable);
  utility::requireWritten(io::writeBdfCardSummaryCsv(io::kBdfCardSummaryTable, bdf.card_summaries),
                          io::kBdfCardSummaryTable);
}

void postprocessElectrostatic(fem::Mesh* mesh, const std::vector<double>& solution) {
  post::ElectroStaticPostProcessor processor;
  if (processor.compute(mesh, solution)) {
    utility::requireWritten(processor.writeTotalResultFile(io::kElectricResultFile), io::kElectricResultFile);
    processor.printTotalResultToOutput();
    logPostDataWritten(processor.writeVtkFieldFile(io::kElectricVtkFile, mesh, "potential"), io::kElectricVtkFile);
  }
  if (conditions.POST_DATA_FILE == io::FEMAP)
    logPostDataWritten(processor.writeFemapElectricFile(io::kElectricFemapFile, 1, kResultTime),
                       io::kElectricFemapFile);
  else if (conditions.POST_DATA_FILE == io::ORMEL)
    logPostDataWritten(processor.writeOrmelElectricFile(io::kElectricOrmelFile, 1, 1, kResultTime),
                       io::kElectricOrmelFile);
}

// What the network's HEAT elements put into it (a HEAT on a fixed node
// leaves again through that node's fixed-temperature outflow).
double networkHeatInput(const config::NetworkModel& model) {
  double heat = 0.0;
  for (const config::NetworkElement& e : model.elements)
    if (e.type == config::HEAT && e.node1 >= 0) heat += e.value;
  return heat;
}

// What the network block hands on to the boundary and global balances.
struct NetworkOutcome {
  bool evaluated = false;
  std::string error;  // why the evaluation failed
  std::vector<thermal_network::FEMHSurfaceData> ports;
  thermal_network::ThermalFEMHCoupledResult result;
  double heatInput = 0.0;  // the network's HEAT
};

// The network's results from the coupled solution: port records rebuilt
// from the same mesh and groups as the system build, then the evaluation.
// Nothing is written or logged here: the boundary heat-flux files, written
// before the network block, need what the ports take.
NetworkOutcome evaluateThermalNetwork(fem::Mesh* mesh, const std::vector<double>& solution) {
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  NetworkOutcome outcome;
  std::string error;
  if (!thermal_network::buildFEMHSurfaceDataFromMesh(mesh, network.network_model, network.surface_groups,
                                                     network.thermal_surface_groups, network.fem_unknown_count,
                                                     outcome.ports, error) ||
      !thermal_network::evaluateThermalFEMHResult(network.network_model, outcome.ports, network.fem_unknown_count,
                                                  solution, outcome.result, error)) {
    NetworkOutcome failed;  // no ports, no port results
    failed.error = error;
    return failed;
  }
  outcome.evaluated = true;
  return outcome;
}

// The network block: the network files and the coupled balance of an
// evaluated network; a failed evaluation skips the whole block. boundary:
// the boundary heat report, null when it could not be made.
void postprocessThermalNetwork(fem::Mesh* mesh, const std::vector<double>& solution,
                               const thermal_network::ThermalFEMVolumeHeatReport& volumeReport,
                               const thermal_network::ThermalFEMBoundaryHeatReport* boundary, NetworkOutcome& outcome,
                               const thermal_analysis::GapCouplingsOfPhase& gap) {
  if (!outcome.evaluated) {
    utility::Checker::printCheck("Thermal network postprocess skipped: %s\n", outcome.error.c_str());
    return;
  }
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;
  const thermal_network::ThermalFEMHCoupledResult& result = outcome.result;
  utility::requireWritten(thermal_network::writeThermalNetworkNodeTemperaturesCsv(
                              io::kNetworkNodesTable, network.network_model, result.circuitTemperatures),
                          io::kNetworkNodesTable);
  utility::requireWritten(
      thermal_network::writeThermalNetworkElementFlowsCsv(io::kNetworkElementFlowsTable, result.elementFlows),
      io::kNetworkElementFlowsTable);
  utility::requireWritten(thermal_network::writeFEMHPortResultsCsv(io::kFemhPortsTable, result.portResults),
                          io::kFemhPortsTable);
  utility::requireWritten(thermal_network::writeThermalNetworkBalanceCsv(io::kNetworkBalanceTable, result.balance),
                          io::kNetworkBalanceTable);
  outcome.heatInput = networkHeatInput(network.network_model);
  const thermal_network::ThermalFEMBoundaryHeatReport noBoundary;
  utility::requireWritten(thermal_network::writeThermalCoupledHeatBalanceCsv(
                              io::kCoupledHeatBalanceTable, volumeReport, boundary != nullptr ? *boundary : noBoundary,
                              result, outcome.heatInput),
                          io::kCoupledHeatBalanceTable);
  utility::Checker::printCheck(
      "Thermal network post files written: thermal_network_nodes.csv, thermal_network_element_flows.csv, "
      "thermal_femh_ports.csv, thermal_network_balance.csv, thermal_coupled_heat_balance.csv\n");
  writeThermalAnalysisReports(mesh, solution, result.portResults, volumeReport.total_qvol_heat, boundary, gap);
}

// A node's solved or held temperature by id; 0 for a node with neither.
double temperatureOfNode(const fem::NodeSet& nodes, int id, const std::vector<double>& solution) {
  const int at = nodes.findNode(0, nodes.no_nodes - 1, id);
  double t = 0.0;
  if (at >= 0 && nodes.nodes[at].id == id) thermal_analysis::solvedNodeTemperature(nodes.nodes[at], solution, true, t);
  return t;
}

// What the gap couplings of the run pass at the boundary. faces: the heat
// each takes out through its source faces and brings in through the target
// faces its points land on, by (owner element id, local face): the solved
// system's own coupling terms, so the boundary heat files show the gap's
// flow on the faces it crosses. heldNodes: the heat each draws from a node
// held at a fixed temperature, by node id; it leaves through the gap, not
// through the fixed temperature. Empty without gap couplings or when they
// cannot be assembled (the gap reports say why).
struct GapBoundaryHeat {
  std::map<std::pair<int, int>, double> faces;
  std::map<int, double> heldNodes;
};

GapBoundaryHeat gapCouplingBoundaryHeat(fem::Mesh* mesh, const thermal_analysis::GapCouplingsOfPhase& gap,
                                        const std::vector<double>& solution) {
  GapBoundaryHeat heat;
  const config::THERMAL_NETWORK_INPUT& in = conditions.thermal_network_input;
  if (in.enabled == 0 || in.gap_thermal_couplings.empty() || mesh == nullptr || !mesh->nodeSet || !gap.assembled)
    return heat;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  for (const thermal_analysis::GapFaceHeatWeights& f : gap.faceHeat) {
    double q = 0.0;
    for (const auto& [id, weight] : f.nodeWeights) q += weight * temperatureOfNode(nodes, id, solution);
    heat.faces[{f.elementId, f.localFace}] += q;
  }
  for (const thermal_analysis::GapHeldNodeWeights& r : gap.heldRows) {
    double q = 0.0;
    for (const auto& [id, weight] : r.nodeWeights) q += weight * temperatureOfNode(nodes, id, solution);
    heat.heldNodes[r.nodeId] += q;
  }
  return heat;
}

// What the couplings inside the model pass through the boundary faces they
// join, by (owner element id, local face): the air gaps' faces and the
// faces the interface resistances part.
std::map<std::pair<int, int>, double> couplingFaceHeat(fem::Mesh* mesh, const std::vector<double>& solution,
                                                       const GapBoundaryHeat& gap) {
  std::map<std::pair<int, int>, double> heat = gap.faces;
  const config::THERMAL_NETWORK_INPUT& in = conditions.thermal_network_input;
  if (in.enabled == 0) return heat;
  for (const auto& [face, q] :
       thermal_analysis::interfaceFaceHeat(in.interface_resistance_node_pairs, solution, mesh))
    heat[face] += q;
  return heat;
}

// The thermal results, written; the heat balance's verdict on them (on the
// last round a balance left open ends the run).
HeatBalanceVerdict postprocessThermal(fem::Mesh* mesh, const std::vector<double>& solution, FurtherSolve further) {
  HeatBalanceVerdict verdict;
  post::ElectroStaticPostProcessor processor;
  thermal_network::ThermalFEMVolumeHeatReport volumeReport;
  thermal_network::ThermalFEMBoundaryHeatReport boundaryReport;
  bool fieldsDone = false;
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  const config::THERMAL_NETWORK_INPUT& network = conditions.thermal_network_input;

  // The network is evaluated first: every boundary report counts what its
  // ports take. A port takes its share at fixed nodes from them directly,
  // and that heat leaves through the port, not the fixed temperature; its
  // faces pass what leaves through them, as film faces do. A gap coupling
  // draws from the fixed nodes it touches in the same way.
  NetworkOutcome networkOutcome;
  if (network.enabled != 0) networkOutcome = evaluateThermalNetwork(mesh, solution);
  // The gap couplings, formed once for every report below.
  const thermal_analysis::GapCouplingsOfPhase gapCouplings =
      network.enabled != 0 ? thermal_analysis::formGapCouplings(mesh, network) : thermal_analysis::GapCouplingsOfPhase();
  thermal_network::PortBoundaryHeat ports =
      networkOutcome.evaluated ? thermal_network::portBoundaryHeat(networkOutcome.ports, networkOutcome.result)
                               : thermal_network::PortBoundaryHeat();
  const GapBoundaryHeat gap = gapCouplingBoundaryHeat(mesh, gapCouplings, solution);
  for (const auto& [id, q] : gap.heldNodes) ports.drawAtFixedNodes[id] += q;

  // The heat of every boundary face, for the flux file and the boundary report alike.
  thermal_network::boundary_result_detail::BoundaryFaceHeat faceHeat;
  // The element gradients of the field pass, for the flux file and the report.
  const thermal_network::boundary_result_detail::KnownGradient knownGradient =
      [&processor](const fem::VolumeElement& element, double gradient[3], thermal_network::GradientRule& rule) {
        return processor.elementGradient(element, gradient, rule);
      };
  if (processor.compute(mesh, solution)) {
    fieldsDone = true;
    utility::requireWritten(processor.writeTotalThermalResultFile(io::kThermalResultFile), io::kThermalResultFile);
    processor.printTotalThermalResultToOutput();
    logPostDataWritten(processor.writeVtkFieldFile(io::kThermalVtkFile, mesh, "temperature"), io::kThermalVtkFile);
    faceHeat = thermal_network::boundary_result_detail::computeMeshBoundaryFaceHeat(mesh, solution, sources, ports);
    utility::requireWritten(thermal_network::writeThermalBoundaryHeatFluxCsv(
                                io::kBoundaryHeatFluxTable, io::kBoundaryHeatFluxByGroupTable, mesh, solution, sources,
                                ports, couplingFaceHeat(mesh, solution, gap), &faceHeat, knownGradient),
                            io::kBoundaryHeatFluxTable);
    std::string error;
    if (thermal_network::computeThermalFEMVolumeHeat(mesh, sources, volumeReport, error)) {
      utility::requireWritten(thermal_network::writeThermalFEMVolumeHeatCsv(io::kFemVolumeHeatTable, volumeReport),
                              io::kFemVolumeHeatTable);
      utility::Checker::printCheck("Thermal FEM volume heat file written: thermal_fem_volume_heat.csv\n");
      if (conditions.bdf_import_input.enabled != 0) writeBdfImportSummaries(mesh);
    } else {
      utility::Checker::printCheck("Thermal FEM volume heat postprocess skipped: %s\n", error.c_str());
    }
  }

  // What the ports take leaves through their "femh" rows; their groups'
  // conductive rows carry it too, for information. The network block's
  // balances count every path out of the model, so the report comes first.
  const bool boundaryReportDone =
      fieldsDone && thermal_network::computeThermalFEMBoundaryHeatReport(
                        mesh, solution, sources, network.surface_groups, boundaryReport, ports, &faceHeat,
                        knownGradient);
  if (boundaryReportDone && networkOutcome.evaluated)
    thermal_network::appendThermalFEMHBoundaryRows(boundaryReport, networkOutcome.result.portResults,
                                                   network.surface_groups, network.thermal_surface_groups);

  // The network's own results do not need the field results.
  if (network.enabled != 0)
    postprocessThermalNetwork(mesh, solution, volumeReport, boundaryReportDone ? &boundaryReport : nullptr,
                              networkOutcome, gapCouplings);

  if (boundaryReportDone) {
    utility::requireWritten(thermal_network::writeThermalFEMBoundaryHeatCsv(io::kFemBoundaryHeatTable, boundaryReport),
                            io::kFemBoundaryHeatTable);
    utility::requireWritten(
        thermal_network::writeThermalGlobalHeatBalanceCsv(io::kGlobalHeatBalanceTable, volumeReport, boundaryReport,
                                                          networkOutcome.result.balance, networkOutcome.heatInput),
        io::kGlobalHeatBalanceTable);
    // The balance refusal names this report: it stays when the run fails,
    // marked in the check log as the failed run's.
    io::RunFiles::keepForFailure(io::kGlobalHeatBalanceTable);
    utility::Checker::printCheck(
        "Thermal FEM boundary/global heat balance files written: thermal_fem_boundary_heat.csv, "
        "thermal_global_heat_balance.csv\n");
    verdict = judgeHeatBalance(
        mesh,
        thermal_network::globalHeatResidual(volumeReport, boundaryReport, networkOutcome.result.balance,
                                            networkOutcome.heatInput),
        heatPassingThroughRows(volumeReport, boundaryReport, networkOutcome.result.balance, networkOutcome.heatInput),
        solution, further);
    if (!verdict.closed) return verdict;
  }

  // The gap reports of the network block, after the balances that the gap
  // case summary sets beside each coupling.
  if (networkOutcome.evaluated)
    writeThermalGapReports(mesh, solution,
                           {&networkOutcome.result.portResults, &volumeReport,
                            boundaryReportDone ? &boundaryReport : nullptr, &networkOutcome.result.balance,
                            networkOutcome.heatInput},
                           gapCouplings);

  if (conditions.POST_DATA_FILE == io::FEMAP)
    logPostDataWritten(processor.writeFemapThermalFile(io::kThermalFemapFile, 1, kResultTime), io::kThermalFemapFile);
  else if (conditions.POST_DATA_FILE == io::ORMEL)
    logPostDataWritten(processor.writeOrmelThermalFile(io::kThermalOrmelFile, 1, 1, kResultTime),
                       io::kThermalOrmelFile);
  return verdict;
}

// The solution carried further replaces the solve's on disk, vouched for
// as the solve vouches for its own: the solution files and the results
// are of one solution.
void writeCarriedSolution(const std::vector<double>& solution) {
  using linear_solve_files::kSolution;
  using linear_solve_files::kSolutionMatrixMarket;
  const int n = static_cast<int>(solution.size());
  utility::requireWritten(matrixfiles::writeVectorBinary(solution.data(), n, kSolution), kSolution);
  utility::requireWritten(matrixfiles::writeSolutionMatrixMarket(solution.data(), n, kSolutionMatrixMarket),
                          kSolutionMatrixMarket);
  ModelFingerprint fingerprint;
  if (!readFingerprint(kSolutionFingerprintFile, fingerprint)) return;
  fingerprint.files.clear();
  vouchFor(fingerprint, solutionHandOverFiles());
  writeFingerprint(kSolutionFingerprintFile, fingerprint);
}

// A balance the solve's residual leaves open is closed by carrying the
// solve further, a few times at most.
void postprocessThermalClosed(fem::Mesh* mesh, std::vector<double>& solution) {
  constexpr int kFurtherRounds = 3;
  for (int round = 0;; ++round) {
    const FurtherSolve further = conditions.SOLVE_EQUATION == 0 ? FurtherSolve::kEarlierRunsSolution
                                 : round == kFurtherRounds    ? FurtherSolve::kRoundsSpent
                                                              : FurtherSolve::kAllowed;
    const HeatBalanceVerdict verdict = postprocessThermal(mesh, solution, further);
    if (verdict.closed) {
      if (round > 0) writeCarriedSolution(solution);
      return;
    }
    utility::Checker::printCheck(
        "The solve's residual leaves the heat balance open: the solve is carried further to a relative residual "
        "of %.3g\n",
        verdict.furtherTolerance);
    std::string why;
    const int maxIterations = conditions.MAX_ITERATIONS >= 1 ? conditions.MAX_ITERATIONS : 1000;
    if (!matrix::solveFurther(solution, verdict.furtherTolerance, maxIterations, why))
      utility::failRun("ERROR: the solve's residual leaves the heat balance open, and the solve cannot be carried "
                       "further (" + why + "): a smaller ICCG_CONV solves it to what the reports need; no result "
                       "is reported");
  }
}

void postprocessStructural(fem::Mesh* mesh, const std::vector<double>& solution) {
  post::StructuralPostProcessor processor;
  if (!processor.compute(mesh, solution)) return;
  processor.printSummaryToOutput();
  utility::requireWritten(post::writeStructuralLoadBalanceCsv(io::kLoadBalanceTable, mesh), io::kLoadBalanceTable);
  contact::writeContactStateReports(mesh, solution);
  logPostDataWritten(processor.writeVtkDisplacementFile(io::kDisplacementVtkFile, mesh), io::kDisplacementVtkFile);
  if (conditions.POST_DATA_FILE == io::ORMEL)
    logPostDataWritten(processor.writeOrmelDisplacementFile(io::kDisplacementOrmelFile, 1, 0.0),
                       io::kDisplacementOrmelFile);
  else if (conditions.POST_DATA_FILE == io::FEMAP)
    logPostDataWritten(processor.writeFemapDisplacementFile(io::kDisplacementFemapFile, 1, 0.0),
                       io::kDisplacementFemapFile);
}

}  // namespace

void MainController::postprocess() {
  fem::Mesh* mesh = runMesh();
  // A modal run's results are its modal files; it writes none of this
  // phase's and removes none.
  if (conditions.ANALYSIS_TYPE == 2 && conditions.structural_input.structural_modal.ENABLED != 0) {
    utility::Checker::printCheck(
        "postprocess skipped: structural modal analysis writes modal CSV files during solve.\n");
    return;
  }
  // Results of an earlier run must not stay behind as this run's, also
  // when this phase runs alone.
  utility::removeEarlierFilesOf(io::kPostprocessingStep);
  // Only a phase the input switches off is skipped; one that cannot do its
  // work fails the run.
  if (mesh == nullptr) utility::failRun("postprocess skipped: mesh is not ready.");
  // The solution on disk must be this model's, numbered as this run numbers.
  // Unknowns numbered by an earlier phase are in the first check already;
  // numbered here, they are checked once they are.
  const bool numberedBefore = unknownsNumbered;
  requireHandOverOf("POST_PROCESSING: solution", kSolutionFingerprintFile, runFingerprint(),
                    "turn on SOLVE_EQUATION to solve this model", solutionReads());
  if (!numberedBefore) {
    numberUnknownsOnce();
    requireHandOverOf("POST_PROCESSING: solution", kSolutionFingerprintFile, runFingerprint(),
                      "turn on SOLVE_EQUATION to solve this model", solutionReads());
  }
  std::vector<double> solution;
  std::string reason;
  if (!post::SolutionVector::read(solution, &reason))
    utility::failRun("postprocess skipped: failed to read solutions file." + (reason.empty() ? "" : " " + reason));
  if (!mesh->nodeSet) utility::failRun("postprocess skipped: node set is not ready.");
  // A solution left by another run or another mesh must not be read as this
  // run's: its entries would land on the wrong unknowns or outside it.
  const bool networkUnknownsFollow =
      conditions.ANALYSIS_TYPE == 1 && conditions.thermal_network_input.enabled != 0;
  const std::string mismatch =
      solutionMismatchLine(solution.size(), numberedUnknownCount(mesh), networkUnknownsFollow);
  if (!mismatch.empty()) utility::failRun(mismatch.substr(0, mismatch.size() - 1));

  switch (conditions.ANALYSIS_TYPE) {
    case 0:
      postprocessElectrostatic(mesh, solution);
      break;
    case 1:
      postprocessThermalClosed(mesh, solution);
      break;
    case 2:
      postprocessStructural(mesh, solution);
      break;
    default:
      break;
  }
}

}  // namespace controller
