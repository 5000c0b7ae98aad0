#pragma once
// The static solve of a structural run with contact springs: linear solves
// repeated over the contact's active set until the set repeats. Each pass
// solves the hand-over system through the one linear-solve entry it is
// given, then judges the springs by the solution and, while they change,
// moves the hand-over system to the next set.
#include <functional>

namespace fem {
class Mesh;
}

namespace controller {

// The passes a run makes when its document does not bound them
// (MAX_CONTACT_ITERATIONS): an active set moves by the nodes whose contact
// the last solve got wrong, and settles within a few passes on the contact
// of one load.
inline constexpr int kDefaultContactPasses = 50;

// Whether this run's system build assembled contact springs, so that the
// static solve must judge them.
bool contactPassesApply();

// Solves by passes: `linearSolve` once per pass. A set that has not settled
// when the bound is reached, or that comes back to an earlier set, is
// warned about with the number of nodes that still pull or penetrate; the
// last solve stands, with its springs.
void runContactPasses(fem::Mesh* mesh, const std::function<void()>& linearSolve);

}  // namespace controller
