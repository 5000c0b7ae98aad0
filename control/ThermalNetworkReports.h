#pragma once
// The surface and gap reports of a thermal network run's post-processing,
// after the network result files: each report that fails logs a "skipped"
// line to the check log and the next one runs.
#include <vector>

#include "thermal_analysis/GapCouplingFlows.h"
#include "thermal_analysis/GapCouplingsOfPhase.h"

namespace fem {
class Mesh;
}

namespace controller {

// Boundary coverage, surface group and geometry summaries.
void writeThermalSurfaceSummaries(fem::Mesh* mesh);
// Surface assignments and temperatures.
void writeThermalSurfaceUses(fem::Mesh* mesh, const std::vector<double>& solution);

// Pairing, gap diagnostics and, with gap couplings, the coupling, model,
// flow and case reports, from the phase's gap couplings.
void writeThermalGapReports(fem::Mesh* mesh, const std::vector<double>& solution,
                            const thermal_analysis::GapCaseInputs& caseInputs,
                            const thermal_analysis::GapCouplingsOfPhase& gap);

}  // namespace controller
