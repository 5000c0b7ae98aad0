#pragma once
// Whether a plane element of a 2D structural model can be integrated: its
// stiffness takes det J from the x and y coordinates at the points of its
// surface rule, so a flat (collinear), folded or broken element would give no
// stiffness, or a wrong one, without a word.
#include "core/mesh/JacobianCheck.h"

namespace fem {
class SurfaceElement;
}

namespace matrix {

// det J over the element's surface Gauss points, as the plane stiffness takes
// it. An element that is no plane element, has a missing node or a node count
// without plane shape functions is DEGENERATE; a second-order one whose
// det J has the sign opposite to that of its corners alone is
// AGAINST_CORNERS.
fem::JacobianCheck checkPlaneJacobian(const fem::SurfaceElement& element);

}  // namespace matrix
