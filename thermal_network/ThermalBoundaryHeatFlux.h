#pragma once
// The heat through every boundary face and its totals per boundary group:
// "boundary_heat_flux.csv" and "boundary_heat_flux_by_group.csv". The heat
// is what the solved system passes through the face (see BoundaryFaceHeat.h)
// and normal_heat_flux is that heat over the area; qx, qy, qz stay the
// element-mean Fourier flux of the parent element, for information.
// Positive heat leaves the conduction model.
#include <vector>

namespace fem {
class Mesh;
class PotentialSourceSet;
}  // namespace fem

namespace post {

// False, without a line in the check log, for a missing mesh or element
// set, a mesh without boundary faces, or a file that cannot be written.
bool writeThermalBoundaryHeatFluxCsv(const char* facePath, const char* groupPath, fem::Mesh* mesh,
                                     const std::vector<double>& solution,
                                     const fem::PotentialSourceSet* sources);

}  // namespace post
