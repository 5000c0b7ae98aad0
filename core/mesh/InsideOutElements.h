#pragma once
// An element numbered inside out (det J < 0 at every Gauss point, its top
// and bottom swapped) names the same body as its mirror numbering. Each is
// renumbered as that mirror image where the mesh is read, so its faces
// point out of the body, cancel against its neighbours' and carry the
// areas and normals every report takes.
#include "core/mesh/JacobianCheck.h"

namespace fem {

class Mesh;

// Renumbers every volume element of the mesh that is numbered inside out;
// returns how many it renumbered. With verdicts, also gives what
// checkJacobian says of the elements once renumbered, so that a later check
// of the unchanged mesh need not form their Jacobians again.
int renumberInsideOutElements(Mesh& mesh, VolumeJacobianVerdicts* verdicts = nullptr);

}  // namespace fem
