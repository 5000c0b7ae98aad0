/*
 * Adds penalty terms that hold nodes in radial, tangential and axial directions to the structural
 * matrix and right-hand side. The run-level functions take two constraint lists from the global
 * conditions, map node ids to mesh nodes, and pass each list through one shared loop that turns
 * records into calls with direction, target and stiffness. Matrix and right-hand side differ only
 * in the callback given to that loop, so both see the same directions. Equations must be numbered
 * first, since displacementEquation decides where entries go. For a modal run, a separate path
 * warns about prescribed values.
 */
#include "assembly/CylindricalConstraintPenalty.h"

#include <cstdio>
#include <string>

#include "assembly/MatrixProfile.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"

namespace matrix {

namespace {

// Global z, shared by all records, while the radial and tangential directions come from each
// record.
const double kAxial[3] = {0.0, 0.0, 1.0};

// Calls visit(direction, target) for each direction the record fixes;
// returns the number of calls.
template <class Visit>
int forEachFixedDirection(const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& record, Visit visit) {
  int terms = 0;
  if (record.fix_radial != 0) {
    // The pointer leads into the record's own storage, so a visitor may use it during the call but
    // must not keep it beyond the record's life.
    visit(record.er.data(), record.radial_value);
    ++terms;
  }
  if (record.fix_tangential != 0) {
    visit(record.et.data(), record.tangential_value);
    ++terms;
  }
  if (record.fix_uz != 0) {
    visit(kAxial, record.uz_value);
    ++terms;
  }
  return terms;
}

// Applies each record of a non-empty list to its node (when the mesh has it)
// and logs the list's line.
template <class Apply>
void applyConstraints(const std::map<int, fem::Node*>& nodes, const CylindricalConstraints& records,
                      const char* name, Apply apply) {
  if (records.empty()) return;
  int terms = 0;
  for (const auto& record : records) {
    const auto found = nodes.find(record.node_id);
    if (found == nodes.end()) continue;
    // Counts directions, not matrix entries: a record that fixes radial and uz adds 2, even when
    // its stiffness or its node's variables let apply add nothing. A record whose node is missing
    // adds no terms but still counts in the logged constraints.
    terms += forEachFixedDirection(
        record, [&](const double* d, double target) { apply(found->second, d, target, record.penalty_stiffness); });
  }
  utility::Checker::printCheck("%s: constraints=%d, terms=%d\n", name, static_cast<int>(records.size()), terms);
}

// True when the direction has a share in one of the node's unknowns: only
// there does a penalty's target act.
bool reachesUnknown(const fem::Node* node, const double* d) {
  for (int a = 0; a < 3; ++a)
    if (d[a] != 0.0 && displacementEquation(node, a) != 0) return true;
  return false;
}

void warnPrescribedValuesOf(const std::map<int, fem::Node*>& nodes, const CylindricalConstraints& records,
                            const char* block) {
  for (const auto& record : records) {
    const auto found = nodes.find(record.node_id);
    // Under these conditions the penalty functions add nothing, so a prescribed value would have
    // no effect in a static run either and earns no warning. The negated comparison also drops a
    // NaN stiffness.
    if (found == nodes.end() || !found->second->potential || !(record.penalty_stiffness > 0.0)) continue;
    const struct {
      int fixes;
      const double* d;
      double value;
      const char* key;
    } directions[3] = {{record.fix_radial, record.er.data(), record.radial_value, "RADIAL_VALUE"},
                       {record.fix_tangential, record.et.data(), record.tangential_value, "TANGENTIAL_VALUE"},
                       {record.fix_uz, kAxial, record.uz_value, "UZ"}};
    std::string given;
    for (const auto& direction : directions) {
      if (direction.fixes == 0 || direction.value == 0.0 || !reachesUnknown(found->second, direction.d)) continue;
      // The longest piece, a separator, TANGENTIAL_VALUE and a signed 15-digit number with its
      // exponent, takes about 43 characters and so fits.
      char text[64];
      std::snprintf(text, sizeof text, "%s%s = %.15g", given.empty() ? "" : ", ", direction.key, direction.value);
      given += text;
    }
    if (!given.empty())
      utility::warn(std::string(block) + " node " + std::to_string(record.node_id) + ": " + given +
                    " taken as 0: fixed values are taken as 0 in a modal run");
  }
}

bool hasConstraints() {
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  return !input.cyclic_sector_constraints.empty() || !input.radial_support_constraints.empty();
}

}  // namespace

std::map<int, fem::Node*> nodeMapOf(fem::Mesh* mesh) {
  std::map<int, fem::Node*> nodes;
  if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return nodes;
  // emplace keeps the first node when an id repeats. The pointers lead into the mesh's node array,
  // so the map must not outlive it.
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) nodes.emplace(mesh->nodeSet->nodes[i].id, &mesh->nodeSet->nodes[i]);
  return nodes;
}

// Writes one triangle of the symmetric product. With k = 100, d = (0.6, 0.8, 0) and x and y
// unknown, it adds 36 at (x, x), 48 at (y, x) and 64 at (y, y); z is skipped for its zero entry. A
// component with equation 0 has no row or column here; if its value is given, the right-hand side
// carries its share.
void addDirectionalPenaltyToMatrix(const fem::Node* node, const double* d, double k, const MatrixProfile& profile,
                                   std::vector<double>& values) {
  if (node == nullptr || !(k > 0.0) || !node->potential) return;
  for (int a = 0; a < 3; ++a) {
    const int p = displacementEquation(node, a);
    if (p == 0 || d[a] == 0.0) continue;
    for (int b = 0; b <= a; ++b) {
      const int q = displacementEquation(node, b);
      if (q != 0 && d[b] != 0.0) profile.add(values, p, q, k * d[a] * d[b]);
    }
  }
}

void addCylindricalConstraintPenaltyToMatrix(const std::map<int, fem::Node*>& nodes,
                                             const CylindricalConstraints& records, const char* name,
                                             const MatrixProfile& profile, std::vector<double>& values) {
  applyConstraints(nodes, records, name, [&](const fem::Node* node, const double* d, double, double k) {
    addDirectionalPenaltyToMatrix(node, d, k, profile, values);
  });
}

void addDirectionalPenaltyToRhs(const fem::Node* node, const double* d, double target, double k,
                                std::vector<double>& rhs) {
  if (node == nullptr || !(k > 0.0) || !node->potential) return;
  const int dimension = static_cast<int>(rhs.size());
  for (int a = 0; a < 3; ++a) {
    const int e = displacementEquation(node, a);
    // Equations count from 1 and the vector from 0; the range check keeps an equation beyond the
    // vector's size from writing outside it.
    if (e < 1 || e > dimension || d[a] == 0.0) continue;
    double& entry = rhs[static_cast<std::size_t>(e - 1)];
    entry += d[a] * target * k;
    // Given components have no column, so their known product moves to the right. With k = 100, d
    // = (0.6, 0.8, 0), target 0.5 and y given as 0.1, the x entry gains 30 and loses 4.8, a net
    // 25.2.
    for (int b = 0; b < 3; ++b) {
      double g = 0.0;
      if (d[b] != 0.0 && givenDisplacement(node, b, g)) entry -= k * d[b] * d[a] * g;
    }
  }
}

void addCylindricalConstraintPenaltyToRhs(const std::map<int, fem::Node*>& nodes,
                                          const CylindricalConstraints& records, const char* name,
                                          std::vector<double>& rhs) {
  applyConstraints(nodes, records, name, [&](const fem::Node* node, const double* d, double target, double k) {
    addDirectionalPenaltyToRhs(node, d, target, k, rhs);
  });
}

void addCylindricalConstraintPenaltiesToMatrix(const MatrixProfile& profile, std::vector<double>& values) {
  if (!hasConstraints()) return;
  const std::map<int, fem::Node*> nodes = nodeMapOf(conditions.mesh);
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  addCylindricalConstraintPenaltyToMatrix(nodes, input.cyclic_sector_constraints,
                                          "STRUCTURAL_CYCLIC_SECTOR_PENALTY_MATRIX", profile, values);
  addCylindricalConstraintPenaltyToMatrix(nodes, input.radial_support_constraints,
                                          "STRUCTURAL_RADIAL_SUPPORT_PENALTY_MATRIX", profile, values);
}

// Must cover the same lists as the matrix function: a target added here without its matrix term
// would act as a plain load.
void addCylindricalConstraintPenaltiesToRhs(std::vector<double>& rhs) {
  if (!hasConstraints()) return;
  const std::map<int, fem::Node*> nodes = nodeMapOf(conditions.mesh);
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  addCylindricalConstraintPenaltyToRhs(nodes, input.cyclic_sector_constraints,
                                       "STRUCTURAL_CYCLIC_SECTOR_PENALTY_RHS", rhs);
  addCylindricalConstraintPenaltyToRhs(nodes, input.radial_support_constraints,
                                       "STRUCTURAL_RADIAL_SUPPORT_PENALTY_RHS", rhs);
}

void warnPrescribedValuesOfModalRun() {
  if (!hasConstraints()) return;
  const std::map<int, fem::Node*> nodes = nodeMapOf(conditions.mesh);
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  warnPrescribedValuesOf(nodes, input.cyclic_sector_constraints, "STRUCTURAL_CYCLIC_SECTOR_BC");
  warnPrescribedValuesOf(nodes, input.radial_support_constraints, "STRUCTURAL_RADIAL_SUPPORT_BC");
}

}  // namespace matrix
