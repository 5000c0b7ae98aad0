#pragma once
// Penalty terms of the cylindrical constraints that preprocessing detects
// (cyclic-sector cut faces and radial supports): the stiffness k d d^T of
// the energy k/2 (d . u - target)^2 over a node's unknown displacement
// components, and its right-hand side k d target with the given components
// moved across. There are no Lagrange multipliers.
#include <map>
#include <vector>

#include "core/config/StructuralInput.h"

namespace fem {
class Mesh;
class Node;
}  // namespace fem

namespace matrix {

class MatrixProfile;

using CylindricalConstraints = std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>;

// Node id -> node over all nodes of the mesh (empty without nodes).
std::map<int, fem::Node*> nodeMapOf(fem::Mesh* mesh);

// Adds k d_a d_b for every pair b <= a of the node's unknown components
// whose direction entries are not 0. Nothing for a missing node or k <= 0.
void addDirectionalPenaltyToMatrix(const fem::Node* node, const double* d, double k, const MatrixProfile& profile,
                                   std::vector<double>& values);
// The terms of one constraint list (radial, tangential, axial as each record
// fixes them) and the check-log line "<name>: constraints=%d, terms=%d".
void addCylindricalConstraintPenaltyToMatrix(const std::map<int, fem::Node*>& nodes,
                                             const CylindricalConstraints& records, const char* name,
                                             const MatrixProfile& profile, std::vector<double>& values);

// Adds d_a target k to each unknown component a, less k d_a d_b g_b for
// every given component b.
void addDirectionalPenaltyToRhs(const fem::Node* node, const double* d, double target, double k,
                                std::vector<double>& rhs);
void addCylindricalConstraintPenaltyToRhs(const std::map<int, fem::Node*>& nodes,
                                          const CylindricalConstraints& records, const char* name,
                                          std::vector<double>& rhs);

// The cyclic-sector, then the radial-support terms of the run's lists; the
// structural assembly calls these after the element stiffness.
void addCylindricalConstraintPenaltiesToMatrix(const MatrixProfile& profile, std::vector<double>& values);
void addCylindricalConstraintPenaltiesToRhs(std::vector<double>& rhs);

// A modal run has no right-hand side: the constraints hold their directions
// at 0 whatever RADIAL_VALUE, TANGENTIAL_VALUE or UZ their block prescribes.
// Warns once per record of the run's lists that prescribes a value other
// than 0 in a direction it fixes and that reaches an unknown of its node
// (where a static run would apply it), naming the block and the node. Call
// after the numbering.
void warnPrescribedValuesOfModalRun();

}  // namespace matrix
