#pragma once
// The conductive heat flux through every boundary face, from the
// element-mean flux of its parent element, and its totals per boundary
// group: "boundary_heat_flux.csv" and "boundary_heat_flux_by_group.csv".
// Positive heat leaves the conduction model.
#include <vector>

namespace fem {
class Mesh;
}

namespace post {

// False, without a line in the check log, for a missing mesh or element
// set, a mesh without boundary faces, or a file that cannot be written.
bool writeThermalBoundaryHeatFluxCsv(const char* facePath, const char* groupPath, fem::Mesh* mesh,
                                     const std::vector<double>& solution);

}  // namespace post
