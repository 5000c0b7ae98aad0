#pragma once
// The surface, connectivity, interface, component and cooling-path reports
// of a thermal network run's post-processing, after the network files.
#include <vector>

#include "thermal_analysis/GapCouplingsOfPhase.h"
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace fem {
class Mesh;
}

namespace controller {

// Each report that cannot be made logs its "skipped" line to the check log
// and the next one runs. totalQvol is the volume heat of the run; boundary
// its boundary heat report (null when that could not be made), whose heats
// the component balance places; gap the phase's gap couplings.
void writeThermalAnalysisReports(fem::Mesh* mesh, const std::vector<double>& solution,
                                 const std::vector<thermal_network::FEMHPortResult>& ports, double totalQvol,
                                 const thermal_network::ThermalFEMBoundaryHeatReport* boundary,
                                 const thermal_analysis::GapCouplingsOfPhase& gap);

}  // namespace controller
