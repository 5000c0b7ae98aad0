#pragma once
// The rigid-master contact penalty of a structural build: the slave nodes
// found by the contact search before the solve get the stiffness k n n^T
// over their unknown displacements and the load k n times the penetration.
#include <vector>

#include "assembly/ContactSearch.h"

namespace matrix {

class MatrixProfile;

// The states the penalty uses: empty unless contact and the rigid-master
// penalty are on with a positive penalty stiffness. Searched on the
// coordinates (moved by the given displacements for pairs that search the
// deformed configuration), without log lines.
std::vector<contact::ContactState> computeContactStatesForAssembly();

// Whether the assembly gives the state a penalty: active, with k > 0.
bool carriesPenalty(const contact::ContactState& state);

// Adds k n_a n_b of every active state to the stiffness values and logs
// the count; also says in the check log when contact is on but adds
// nothing, and which of its settings this linear pass leaves unused.
void addContactPenaltyToMatrix(const MatrixProfile& profile, std::vector<double>& values);

// Adds the penalty loads of the active states to the right-hand side and
// writes "contact_penalty_assembly.csv" (removed first, so that a build
// without contact states leaves none behind).
void addContactPenaltyToRhs(std::vector<double>& rhs);

}  // namespace matrix

namespace contact {

// The contact search after the solve: the state report and the debug
// geometry from the solved displacements (a file that cannot be written
// ends the run). A node the assembly penalised reports the force the solve
// applied to it, others none. Warns about slave nodes that penetrate now
// but received no penalty, and about pairs whose penalty held nodes in
// tension.
void writeContactStateReports(fem::Mesh* mesh, const std::vector<double>& solution);

}  // namespace contact
