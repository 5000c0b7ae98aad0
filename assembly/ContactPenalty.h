#pragma once
// The rigid-master contact penalty of a structural build: every slave node
// with a spring gets the stiffness k n n^T over its unknown displacements
// and the load k n times minus its gap before the solve, so that the spring
// force after the solve is k times the penetration the solve leaves.
#include <functional>
#include <vector>

#include "assembly/ContactSearch.h"

namespace fem {
class Node;
}

namespace matrix {

class MatrixProfile;

// The states the penalty uses: empty unless contact and the rigid-master
// penalty are on with a positive penalty stiffness. Searched on the
// coordinates (moved by the given displacements for pairs that search the
// deformed configuration), without log lines. Once a build has assembled
// springs, a state is active exactly when its node holds one of them.
std::vector<contact::ContactState> computeContactStatesForAssembly();

// Whether the assembly gives the state a penalty: active, with k > 0.
bool carriesPenalty(const contact::ContactState& state);

// Whether the state's pair placed its slaves by their given displacements
// before the search: then its gap already holds them.
bool searchedDeformed(const contact::ContactState& state);

// The spring of one state on its node: its stiffness k n_a n_b for every
// pair of unknown components (equations p, q, b <= a), and its load for
// every unknown component (equation e): k n_a (-gap), less k n_a n_b g_b for
// the node's given components g_b unless the search placed the node by them.
void forEachSpringStiffness(const fem::Node* node, const contact::ContactState& state,
                            const std::function<void(int p, int q, double value)>& add);
void forEachSpringLoad(const fem::Node* node, const contact::ContactState& state,
                       const std::function<void(int e, double value)>& add);

// Adds the springs of the search's active states to the stiffness values,
// records them as the assembled springs and logs the count; also says in the
// check log when contact is on but adds nothing, and which of its settings
// have no effect.
void addContactPenaltyToMatrix(const MatrixProfile& profile, std::vector<double>& values);

// Adds the spring loads of the assembled springs to the right-hand side and
// writes "contact_penalty_assembly.csv" (removed first, so that a build
// without contact states leaves none behind).
void addContactPenaltyToRhs(std::vector<double>& rhs);

// "contact_penalty_assembly.csv": one line per state that carries a spring.
void writeContactPenaltyReport(const std::vector<contact::ContactState>& states);

}  // namespace matrix

namespace contact {

// The contact search after the solve: the state report and the debug
// geometry from the solved displacements (a file that cannot be written
// ends the run). A node with a spring in the solve reports the force the
// spring applied to it, others none. Warns about slave nodes that penetrate
// now without a spring, and about pairs whose springs held nodes in tension
// (both only where the contact passes did not settle).
void writeContactStateReports(fem::Mesh* mesh, const std::vector<double>& solution);

}  // namespace contact
