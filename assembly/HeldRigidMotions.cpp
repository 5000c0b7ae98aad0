#include "assembly/HeldRigidMotions.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "assembly/ContactSearch.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"

#include "core/io/RunFailure.h"
#include "linalg/RigidMotions.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

namespace {

// y = K x over the stored lower triangle (0-based columns, diagonal last):
// each off-diagonal value stands for its mirror too.
Eigen::VectorXd product(const SparseSymmetricMatrix& k, const Eigen::VectorXd& x) {
  Eigen::VectorXd y = Eigen::VectorXd::Zero(k.dim);
  for (int i = 0; i < k.dim; ++i)
    for (int p = k.rowStart[static_cast<size_t>(i)]; p < k.rowStart[static_cast<size_t>(i) + 1]; ++p) {
      const int j = k.col[static_cast<size_t>(p)];
      const double v = k.lower[static_cast<size_t>(p)];
      y[i] += v * x[j];
      if (j != i) y[j] += v * x[i];
    }
  return y;
}

std::vector<double> diagonal(const SparseSymmetricMatrix& k) {
  std::vector<double> d(static_cast<size_t>(k.dim));
  for (int i = 0; i < k.dim; ++i)
    d[static_cast<size_t>(i)] = k.lower[static_cast<size_t>(k.rowStart[static_cast<size_t>(i) + 1] - 1)];
  return d;
}

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Whether the node's first displacement unknown lies in one of the bodies.
bool inBodies(const fem::Node* node, const std::vector<solver::BodyFreeMotions>& bodies) {
  for (int k = 0; k < 3; ++k) {
    const int e = displacementEquation(node, k);
    if (e == 0) continue;
    for (const solver::BodyFreeMotions& body : bodies)
      if (std::binary_search(body.rows.begin(), body.rows.end(), e - 1)) return true;
    return false;
  }
  return false;
}

// The contact pairs with a slave node in a free body that hold nothing
// because no slave node lies within their contact tolerance of the master
// before the solve, with the smallest gap and the tolerance.
std::vector<std::string> contactThatHoldsNothing(fem::Mesh* mesh,
                                                 const std::vector<solver::BodyFreeMotions>& bodies) {
  std::vector<std::string> reasons;
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  if (settings.ENABLED == 0 || settings.CONTACT_PAIRS.empty()) return reasons;
  std::vector<contact::ContactState> states;
  contact::computeConfiguredContactStates(mesh, {}, states, false);
  const contact::NodeMap nodes = contact::detail::buildNodeMap(mesh);
  struct Pair {
    bool inFreeBody = false, within = false, over = false;
    double smallestGap = 0.0;
  };
  std::map<int, Pair> pairs;
  for (const contact::ContactState& state : states) {
    Pair& pair = pairs[state.pair_index];
    const auto node = nodes.find(state.slave_node_id);
    if (node != nodes.end() && inBodies(node->second, bodies)) pair.inFreeBody = true;
    if (state.active) pair.within = true;
    if (!state.over_master) continue;
    pair.smallestGap = pair.over ? std::min(pair.smallestGap, state.normal_gap) : state.normal_gap;
    pair.over = true;
  }
  for (const auto& [index, pair] : pairs) {
    if (!pair.inFreeBody || pair.within || index < 1 || index > static_cast<int>(settings.CONTACT_PAIRS.size()))
      continue;
    const config::CONTACT_PAIR& input = settings.CONTACT_PAIRS[static_cast<size_t>(index - 1)];
    std::string text = "contact pair " + std::to_string(index) + " (" + input.NAME +
                       ") holds nothing: no slave node is within its contact tolerance " +
                       numberText(input.CONTACT_TOLERANCE) +
                       " m (CONTACT_TOLERANCE, else DEFAULT_CONTACT_TOLERANCE) of the master";
    text += pair.over ? "; the smallest gap is " + numberText(pair.smallestGap) + " m"
                      : "; no slave node lies over the master";
    reasons.push_back(text);
  }
  return reasons;
}

}  // namespace

void refuseUnheldRigidMotions(fem::Mesh* mesh, const SparseSymmetricMatrix& stiffness) {
  const int n = stiffness.dim;
  if (n <= 0 || stiffness.rowStart.size() != static_cast<size_t>(n) + 1) return;
  // Each body on its own: a held body beside a free one leaves the system
  // just as singular.
  const std::vector<solver::BodyFreeMotions> free = solver::freeRigidMotionsOfBodies(
      mesh, n, solver::bodiesOfRows(n, stiffness.rowStart, stiffness.col, stiffness.lower),
      [&](const Eigen::VectorXd& x) { return product(stiffness, x); }, diagonal(stiffness));
  if (free.empty()) return;
  std::string text;
  for (const solver::BodyFreeMotions& body : free) {
    if (!text.empty()) text += "; ";
    text += body.body + ": " + body.motions + (body.free.shapes.cols() == 1 ? " is" : " are") + " not held";
  }
  text += ": add displacement conditions";
  // Contact holds nothing where no slave node comes within its tolerance.
  for (const std::string& reason : contactThatHoldsNothing(mesh, free)) text += "; " + reason;
  utility::failRun(text);
}

}  // namespace matrix
