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
// spring merged), before it is solved. Ends the run naming the free motions:
// "translation z and rotations about x and y are not held: add displacement
// conditions". A model whose unknowns are not the mesh's displacement
// unknowns 1 .. n is left to the solver.
void refuseUnheldRigidMotions(const fem::Mesh* mesh, const SparseSymmetricMatrix& stiffness);

}  // namespace matrix
