// The active set of the contact springs between solves: the verdict of a
// solve on the springs it used, and the move of the hand-over system from
// one set of springs to the next.
#include "assembly/ContactActiveSet.h"

#include <cmath>
#include <map>
#include <string>

#include "assembly/ContactPenalty.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/mesh/Mesh.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

namespace {

using contact::ContactState;
using contact::Vec3;

// The nodes that may hold a spring: over their master, with a stiffness.
bool canHoldSpring(const ContactState& state) { return state.over_master && state.penalty_stiffness > 0.0; }

// A spring is identified by pair and node together, so a node that is slave in two pairs can hold
// a spring in one and none in the other.
std::pair<int, int> keyOf(const ContactState& state) { return {state.pair_index, state.slave_node_id}; }

const fem::Node* findNode(const contact::NodeMap& nodes, int id) {
  const auto it = nodes.find(id);
  return it != nodes.end() ? it->second : nullptr;
}

}  // namespace

// displacementOf with an empty vector gives the node's given components and zero for its unknown
// ones. For a pair searched on the deformed configuration the difference is therefore what the
// solve added; subtracting nothing there would count the given displacements twice, as the
// searched gap already holds them.
double solvedGap(const ContactState& searched, const fem::Node& node, const std::vector<double>& solution) {
  const Vec3 n{searched.master_normal[0], searched.master_normal[1], searched.master_normal[2]};
  // The search placed the node by its given displacements only where its
  // pair searches the deformed configuration.
  const Vec3 moved = searchedDeformed(searched)
                         ? contact::detail::displacementOf(node, solution) - contact::detail::displacementOf(node, {})
                         : contact::detail::displacementOf(node, solution);
  // Example: a searched gap of 0.02 with normal (0,0,1) and a move of -0.03 in z gives -0.01, a
  // penetration.
  return searched.normal_gap + dot(n, moved);
}

// The comparison is strict, so a zero force does not stand out even in a pair that carries
// nothing, while in such a pair the smallest positive force does. With a tolerance of 1e-6 and a
// pair force of 2000, a force must exceed 0.002.
bool beyondSolveAccuracy(double force, double pairForce) {
  const double tolerance = conditions.ICCG_CONV > 0.0 ? conditions.ICCG_CONV : 1e-6;
  return force > tolerance * pairForce;
}

// Two passes are needed: the scale for a force is the sum over the whole pair, which is known
// after the last state has been visited.
SpringVerdict judgeSprings(fem::Mesh* mesh, const std::vector<ContactState>& states, const SpringSet& springs,
                           const std::vector<double>& solution) {
  const contact::NodeMap nodes = contact::detail::buildNodeMap(mesh);
  struct Judged {
    const ContactState* state;
    bool spring;
    double force;  // k times the penetration the solve left: negative when the node is open
  };
  std::vector<Judged> judged;
  std::map<int, double> pairForce;  // what the pair's springs carry
  for (const ContactState& state : states) {
    // A node dropped here does not enter the next set, even if it is in `springs`.
    if (!canHoldSpring(state)) continue;
    const fem::Node* node = findNode(nodes, state.slave_node_id);
    if (node == nullptr) continue;
    const double gap = solvedGap(state, *node, solution);
    const bool spring = springs.count(keyOf(state)) > 0;
    const double force = -state.penalty_stiffness * gap;
    judged.push_back({&state, spring, force});
    // Absolute values keep pulling and pressing springs from cancelling in the scale. Nodes
    // without a spring carry nothing and are left out of it.
    if (spring) pairForce[state.pair_index] += std::fabs(force);
  }
  SpringVerdict verdict;
  for (const Judged& j : judged) {
    const double scale = pairForce[j.state->pair_index];
    // The sign is turned because a pulling spring has a negative force: -3 in a pair that carries
    // 100 is judged as 3 against the tolerance.
    if (j.spring && beyondSolveAccuracy(-j.force, scale)) {
      ++verdict.pulling;
      continue;
    }
    if (!j.spring && beyondSolveAccuracy(j.force, scale)) ++verdict.penetrating;
    // A spring whose force is lost in the rounding stays, but a node without one must clearly
    // penetrate to join. Near zero force the set thus keeps its present choice instead of
    // switching at each solve.
    if (j.spring || beyondSolveAccuracy(j.force, scale)) verdict.next.insert(keyOf(*j.state));
  }
  return verdict;
}

// A leaving spring is subtracted by computing it again from its state, so `states` must have the
// same gaps, normals and stiffnesses as when the spring was put in.
void moveAssembledSprings(fem::Mesh* mesh, const std::vector<ContactState>& states, const SpringSet& from,
                          const SpringSet& to) {
  static const char* const kMatrix = io::kSystemMatricesFile;
  static const char* const kLoads = io::kLoadVectorFile;
  SparseSymmetricMatrix matrix;
  std::vector<double> rhs;
  if (!matrix.readMatrixBinaryData(kMatrix))
    utility::failRun(std::string("Contact pass: cannot read the system from ") + kMatrix);
  if (matrixfiles::readVectorBinary(kLoads, rhs) != matrixfiles::ReadResult::OK ||
      static_cast<int>(rhs.size()) != matrix.dim)
    utility::failRun(std::string("Contact pass: cannot read the right-hand side from ") + kLoads);

  const contact::NodeMap nodes = contact::detail::buildNodeMap(mesh);
  const int dimension = matrix.dim;
  std::vector<ContactState> assembled;
  for (const ContactState& state : states) {
    const bool before = from.count(keyOf(state)) > 0, after = to.count(keyOf(state)) > 0;
    if (after) {
      assembled.push_back(state);
      // The copy is marked active because the report skips inactive states, and the search's own
      // flag may differ from the new set.
      assembled.back().active = true;
    }
    if (before == after) continue;
    const fem::Node* node = findNode(nodes, state.slave_node_id);
    if (node == nullptr) continue;
    const double sign = after ? 1.0 : -1.0;
    forEachSpringStiffness(node, state, [&](int p, int q, double v) {
      if (p >= 1 && p <= dimension && q >= 1 && q <= dimension)
        matrix.setLower(p - 1, q - 1, matrix.getLower(p - 1, q - 1) + sign * v);
    });
    forEachSpringLoad(node, state, [&](int e, double v) {
      if (e >= 1 && e <= dimension) rhs[static_cast<std::size_t>(e - 1)] += sign * v;
    });
  }

  utility::requireWritten(matrixfiles::writeMatrixBinary(matrix, kMatrix), kMatrix);
  utility::requireWritten(matrixfiles::writeVectorBinary(rhs.data(), dimension, kLoads), kLoads);
  utility::requireWritten(matrixfiles::writeMatrixMarket(matrix, io::kMatrixMarketFile), io::kMatrixMarketFile);
  utility::requireWritten(matrixfiles::writeRhsMatrixMarket(rhs.data(), dimension, io::kLoadMatrixMarketFile),
                          io::kLoadMatrixMarketFile);
  writeContactPenaltyReport(assembled);
  // The record changes after the files are written, so it does not run ahead of the system they
  // hold.
  conditions.contact_input.assembled_springs = to;
  conditions.contact_input.springs_assembled = true;
}

}  // namespace matrix
