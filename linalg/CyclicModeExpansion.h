#pragma once
// Full-circle view of the mode shapes of a sector model: S copies of the mesh
// turned about the z axis, each mode's displacements turned with them, in
// "modal_modes_cyclic_full.vtk", and one row per mode in
// "modal_cyclic_full_expansion.csv".
#include <vector>

#include "core/io/StepFileTable.h"
#include "linalg/EigenModeRecords.h"

namespace fem {
class Mesh;
}

namespace solver {

// The table of one row per mode: the sector found and the sign with which
// each mode is copied from sector to sector (+1, -1, or 0 for a mode that
// cannot close around the circle). The vibration chain reads the signs.
using io::kCyclicExpansionTable;

// S from the cyclic-sector switch and the detected sector angle (degrees):
// 2 when the switch is off or the angle is not positive, else
// round(360 / angle) clamped to 1 .. 360.
int cyclicSectorCount(int cyclicEnabled, double sectorAngleDeg);

// The angle (degrees) within which the cyclic detection matched the cut
// faces: its ANGLE_TOLERANCE_DEG, at least 1e-12 rad.
double cyclicAngleToleranceDeg(double angleToleranceDeg);

// True when the S = cyclicSectorCount copies of a sector of this angle
// tile the circle exactly once: S x angle is 360 deg within the tolerance.
bool sectorTilesCircle(double sectorAngleDeg, double angleToleranceDeg);

// True when "modal_modes_cyclic_full.vtk" was written. Reads the cyclic
// switch and the sector the preprocessing detected (its angles and axis
// point) from the run configuration; writes nothing when no sector was
// detected. The copies turn about the sector's axis.
bool writeModalCyclicFullExpansion(const std::vector<EigenMode>& modes, fem::Mesh* mesh);

}  // namespace solver
