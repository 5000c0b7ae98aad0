#pragma once
// The conductances of the interface thermal resistances: each original
// interface node and its duplicate joined in the conduction matrix, the
// rows completed with equation ids and totals, and their reports.
#include <string>
#include <vector>

#include "core/config/InterfaceResistanceRows.h"
#include "core/config/ThermalAnalysisSpecs.h"
#include "thermal_network/ThermalMatrixDiagnostics.h"

namespace fem {
class Mesh;
}

namespace thermal_network {
class CoupledSystemRows;
}  // namespace thermal_network

namespace thermal_analysis {

// Stamps every node pair into the n x n matrix (none when it is null) and
// completes the rows and summaries. False with one message at the first
// pair without two thermal unknowns or with an invalid conductance.
bool assembleInterfaceThermalResistances(fem::Mesh* mesh,
                                         const std::vector<config::InterfaceThermalResistanceSpec>& specs, int n,
                                         thermal_network::CoupledSystemRows* matrix,
                                         std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                         std::vector<config::InterfaceThermalResistanceSummary>& summaries,
                                         std::string& error);

// The stamp of a run: the node pairs the split kept in the run
// configuration, completed there; writes the three interface reports and
// adds the matrix's diagnostics row. True at once without node pairs.
bool stampInterfaceThermalResistancesOfRun(fem::Mesh* mesh, int n, thermal_network::CoupledSystemRows& matrix,
                                           std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics,
                                           std::string& error);

// "thermal_interface_resistance_node_pairs.csv".
bool writeInterfaceThermalResistanceNodePairsCsv(
    const char* path, const std::vector<config::InterfaceThermalResistanceNodePairRow>& rows);
// "thermal_interface_resistance_summary.csv".
bool writeInterfaceThermalResistanceSummaryCsv(const char* path,
                                               const std::vector<config::InterfaceThermalResistanceSummary>& rows);

}  // namespace thermal_analysis
