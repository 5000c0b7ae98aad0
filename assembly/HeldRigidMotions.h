#pragma once
// A static solve needs the model held against every rigid motion: a motion
// the assembled stiffness leaves free makes the system singular, and the
// iterative solve would end far from any answer. Supports, ties, radial
// supports, sector constraints and contact springs all hold through the
// stiffness, so the stiffness itself tells.
#include <vector>

class SparseSymmetricMatrix;

namespace fem {
class Mesh;
}

namespace matrix {

// Call on the system of each static linear solve (every penalty and contact
// spring merged), before it is solved. Every body (elements joined through
// shared nodes) must be held on its own. Ends the run naming each free body
// by an element in it and its free motions: "the body of element 41:
// translation z and rotations about x and y are not held: add displacement
// conditions", followed by each contact pair with a slave node in a free
// body that holds nothing because none of its slave nodes lies within its
// contact tolerance (with the smallest gap and the tolerance). A model whose
// unknowns are not the mesh's displacement unknowns 1 .. n is left to the
// solver.
void refuseUnheldRigidMotions(fem::Mesh* mesh, const SparseSymmetricMatrix& stiffness);

}  // namespace matrix
