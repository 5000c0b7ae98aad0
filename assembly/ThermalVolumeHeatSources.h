#pragma once
// Turns the input's "thermal_volume_heat_sources" requests into a heat
// density per volume element, adds it to the density imported from a
// bulk-data deck, keeps one result row per applied request (per phase for
// coil copper loss) with the totals, and writes
// "thermal_volume_heat_sources.csv". Element volumes must be known (the
// element matrices are computed first).
#include <string>

namespace fem {
class Mesh;
}

namespace fem {

// False with the error text on the first failure; what was added before it
// stays in the record.
bool applyThermalVolumeHeatSources(fem::Mesh* mesh, std::string& error);

}  // namespace fem
