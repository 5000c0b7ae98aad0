/*
 * Finds which slave nodes hold a contact spring by solving, judging and changing the set in turn.
 * The solution comes back through a file read after each solve, while the spring set is held both
 * here and in the assembled system, so the two must change together. Once a judgement ends the
 * loop the system is left as it was solved, so the reported solution and springs match.
 */
#include "control/ContactPasses.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assembly/ContactActiveSet.h"
#include "assembly/ContactPenalty.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "linalg/MatrixFiles.h"

namespace controller {

namespace {

std::vector<double> readSolution() {
  std::vector<double> solution;
  if (matrixfiles::readVectorBinary(io::kSolutionFile, solution) != matrixfiles::ReadResult::OK)
    utility::failRun("Contact pass: cannot read the solution the linear solve wrote to solution");
  return solution;
}

std::string passes(int count) { return std::to_string(count) + (count == 1 ? " pass" : " passes"); }

void warnUnsettled(const std::string& why, const matrix::SpringVerdict& verdict) {
  utility::warn("contact: the active set " + why + ": after the last solve " + std::to_string(verdict.pulling) +
                " slave nodes with a spring still pull and " + std::to_string(verdict.penetrating) +
                " without one penetrate; the last solve and its springs are reported");
}

}  // namespace

bool contactPassesApply() {
  return conditions.ANALYSIS_TYPE == 2 && conditions.contact_input.springs_assembled;
}

void runContactPasses(fem::Mesh* mesh, const std::function<void()>& linearSolve) {
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  const bool bounded = settings.max_contact_iterations_given != 0;
  const int bound = bounded ? settings.MAX_CONTACT_ITERATIONS : kDefaultContactPasses;
  // One search serves every pass: the springs act on the gaps before the
  // solve, and only which nodes hold one changes.
  const std::vector<contact::ContactState> states = matrix::computeContactStatesForAssembly();
  matrix::SpringSet springs = settings.assembled_springs;
  std::vector<matrix::SpringSet> earlier{springs};
  // The loop has no condition of its own, so one solve is made even when the given bound is zero
  // or negative.
  for (int pass = 1;; ++pass) {
    linearSolve();
    const matrix::SpringVerdict verdict = matrix::judgeSprings(mesh, states, springs, readSolution());
    utility::Checker::printCheck("CONTACT_PASS %d: springs=%d, pulling=%d, penetrating=%d\n", pass,
                                 static_cast<int>(springs.size()), verdict.pulling, verdict.penetrating);
    if (verdict.settled()) {
      utility::Checker::printCheck("CONTACT_PASS settled after %s: springs=%d\n", passes(pass).c_str(),
                                   static_cast<int>(springs.size()));
      return;
    }
    // Tested after settling, so a set that settles on the last allowed pass gives no warning.
    if (pass >= bound) {
      warnUnsettled("did not settle within " + passes(bound) + " (" +
                        (bounded ? "MAX_CONTACT_ITERATIONS" : "the bound without MAX_CONTACT_ITERATIONS") + ")",
                    verdict);
      return;
    }
    // Going on from a set seen before would run through the same sets again. With sets A, B, A:
    // the list starts with A, pass 1 adds B, pass 2 proposes A and stops with B's solution.
    if (std::find(earlier.begin(), earlier.end(), verdict.next) != earlier.end()) {
      warnUnsettled("comes back to an earlier set after " + passes(pass) + " without settling",
                    verdict);
      return;
    }
    // The move takes the old set as well as the new one, so springs is overwritten only
    // afterwards.
    matrix::moveAssembledSprings(mesh, states, springs, verdict.next);
    springs = verdict.next;
    earlier.push_back(springs);
  }
}

}  // namespace controller
