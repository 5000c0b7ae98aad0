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
// fails or an enabled coupling stamps nothing (no accepted face pair, none
// of them stamped, or a source surface that faces its target nowhere along
// the radius); warns when pairs are skipped, when part of the source
// surface faces no target face on its radius (with that area and its
// share), when the stamped area differs from the source surface's by more
// than 1 % for any other reason, and when coupled places lie farther apart
// along the radius than twice the gap's median width (or twice
// max_gap_distance). Terms against nodes held at a fixed temperature go to
// rhs (one value per unknown).
void stampGapThermalCouplings(fem::Mesh* mesh, thermal_network::CoupledSystemRows& block, std::vector<double>& rhs,
                              std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics);

}  // namespace thermal_analysis
