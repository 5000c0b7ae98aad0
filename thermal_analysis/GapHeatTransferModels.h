#pragma once
// The film coefficient of a gap or surface coupling: given outright, from a
// Nusselt number, a conducting layer, an area resistance, or the power-law
// correlation of a rotating air gap, with the values that went into it.
#include <string>

#include "core/config/ThermalAnalysisSpecs.h"
#include "thermal_analysis/GapHModelResult.h"

namespace thermal_analysis {

// False with the message when the parameters do not give a finite,
// admissible coefficient.
bool computeGapHModel(const config::GapThermalCouplingSpec& coupling, GapHModelResult& result, std::string& error);

}  // namespace thermal_analysis
