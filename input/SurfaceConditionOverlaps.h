#pragma once
// Thermal surface conditions that meet on one surface property in a way a
// user may not mean: a film given twice acts twice (its coefficients add
// up), heat fluxes given twice add up, and a heat flux on a surface whose
// temperature is held changes no temperature. The conditions act as given;
// the user is told, naming the surface and each condition.
#include <memory>
#include <vector>

#include "core/config/PotentialSource.h"

namespace io {

// One warning per surface and case, in the order of the surface numbers.
// Only a thermal run (ANALYSIS_TYPE 1) uses films and heat fluxes.
void warnOverlappingSurfaceConditions(const std::vector<std::unique_ptr<fem::PotentialSource>>& sources);

}  // namespace io
