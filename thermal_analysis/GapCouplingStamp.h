#pragma once
// The gap couplings of a thermal network run entering the solved system:
// stamped into the conduction block after the interface resistances, with
// their assembly files and a diagnostics row of the block afterwards.
#include <vector>

#include "thermal_network/ThermalMatrixDiagnostics.h"

namespace fem {
class Mesh;
}

namespace thermal_network {
class CoupledSystemRows;
}  // namespace thermal_network

namespace thermal_analysis {

// Nothing without gap couplings. Refuses the run (code 4) when the assembly
// fails or an enabled coupling stamps nothing (no accepted face pair, or
// none of them stamped); warns when pairs are skipped, when points of the
// source surface meet no target face on their radius, or the stamped area
// differs from the source surface's by more than 1 %. Terms against nodes
// held at a fixed temperature go to rhs (one value per unknown).
void stampGapThermalCouplings(fem::Mesh* mesh, thermal_network::CoupledSystemRows& block, std::vector<double>& rhs,
                              std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics);

}  // namespace thermal_analysis
