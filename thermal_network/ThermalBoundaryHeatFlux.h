#pragma once
// The heat through every boundary face and its totals per boundary group:
// "boundary_heat_flux.csv" and "boundary_heat_flux_by_group.csv". The heat
// is what the solved system passes through the face (see BoundaryFaceHeat.h)
// and normal_heat_flux is that heat over the area; qx, qy, qz stay the
// element-mean Fourier flux of the parent element, for information.
// Positive heat leaves the conduction model.
#include <map>
#include <utility>
#include <vector>

#include "thermal_network/BoundaryFaceHeat.h"

namespace fem {
class Mesh;
class PotentialSourceSet;
}  // namespace fem

namespace thermal_network {

// ports: what the film-coefficient ports of an evaluated network take (see
// portBoundaryHeat): their faces pass their heat as film faces do, and a
// port's draw at fixed nodes leaves through its faces, not the fixed
// temperature's, so the group totals add up to the heat put in.
// couplingHeat: heat that couplings inside the model (air gaps, interface
// resistances) take out through a face, by (parent element id, local face
// index); a face they bring heat in through has it negative, so a
// coupling's faces add up to zero, a gap's source surface group carries the
// gap's flow and an interface's side-A faces its flow from A to B.
// faceHeat: the faces' heat as computeMeshBoundaryFaceHeat gives it for the
// same solution, sources and ports, when the caller has it; computed here
// otherwise.
// knownGradient: the element-mean gradients the field post-processing took
// from the same solution, for the flux columns; computed here where it has none.
// False, without a line in the check log, for a missing mesh or element
// set, a mesh without boundary faces, or a file that cannot be written.
bool writeThermalBoundaryHeatFluxCsv(const char* facePath, const char* groupPath, fem::Mesh* mesh,
                                     const std::vector<double>& solution,
                                     const fem::PotentialSourceSet* sources,
                                     const PortBoundaryHeat& ports = {},
                                     const std::map<std::pair<int, int>, double>& couplingHeat = {},
                                     const boundary_result_detail::BoundaryFaceHeat* faceHeat = nullptr,
                                     const boundary_result_detail::KnownGradient& knownGradient = {});

}  // namespace thermal_network
