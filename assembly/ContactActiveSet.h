#pragma once
// The contact's active set between linear solves. A spring acts only on a
// slave node the solve leaves in contact, with the force k times the
// penetration the solve leaves there. After a solve, springs that pull (their
// node left open) drop out and nodes left penetrating without a spring join;
// the solve phase repeats the passes until the set repeats.
#include <set>
#include <utility>
#include <vector>

#include "assembly/ContactSearch.h"

namespace fem {
class Mesh;
}

namespace matrix {

// Slave nodes with a spring, as (pair index, node id).
using SpringSet = std::set<std::pair<int, int>>;

// What a solve says of the springs it was given.
struct SpringVerdict {
  SpringSet next;       // the nodes the solve leaves in contact
  int pulling = 0;      // springs whose node the solve left open
  int penetrating = 0;  // nodes without a spring that the solve left penetrating
  bool settled() const { return pulling == 0 && penetrating == 0; }
};

// The normal gap the solve leaves at a searched node: the gap the search
// measured plus the node's move along the master normal since the search
// (the spring's own measure of closing). Formed from the gap and the
// displacements alone, never from positions, so that it keeps its digits
// wherever the model lies. `solution` holds the solved unknowns.
double solvedGap(const contact::ContactState& searched, const fem::Node& node, const std::vector<double>& solution);

// Whether a spring force (or the force a penetration would call for) stands
// out of the solve's rounding: above ICCG_CONV times the pair's total
// contact force. Below it, a force has no sign.
bool beyondSolveAccuracy(double force, double pairForce);

// The verdict of a solve on `springs`. `states` are the assembly's search
// (computeContactStatesForAssembly): only nodes over their master with k > 0
// can hold a spring. `solution` holds the solved unknowns.
SpringVerdict judgeSprings(fem::Mesh* mesh, const std::vector<contact::ContactState>& states,
                           const SpringSet& springs, const std::vector<double>& solution);

// Moves the hand-over system ("system_matrices", "load_vector", "matrix.mm",
// "RHS.mm") and "contact_penalty_assembly.csv" from the springs `from` to the
// springs `to`: the springs that leave are taken out, those that join are put
// in, the others are not touched. Records `to` as the assembled springs. A
// hand-over file that cannot be read or written ends the run.
void moveAssembledSprings(fem::Mesh* mesh, const std::vector<contact::ContactState>& states, const SpringSet& from,
                          const SpringSet& to);

}  // namespace matrix
