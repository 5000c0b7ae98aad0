/*
 * Answers from the global conditions and from the variables stored in each node's potential.
 * Numbering, pattern, stiffness and load assembly share these tests, so they agree on which
 * elements are plane and which components are free. The node queries depend on the numbering
 * having run: for a node it has not reached they report neither an unknown nor a given value.
 */
#include "assembly/StructuralModel.h"

#include <map>

#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"

namespace matrix {

bool isPlaneElement(const fem::SurfaceElement& element) {
  const fem::SurfaceElementType* type = element.surfaceType();
  return type != nullptr && type->gaussIntegrator != nullptr && type->no_nodes > 2;
}

bool isStructural2DModel(const fem::ElementSet* elements) {
  if (conditions.ANALYSIS_TYPE != 2 || elements == nullptr) return false;
  // The switch wins over the mesh: with it on, a model that has volume elements still counts as
  // plane. With it off, a single volume element rules a plane model out.
  if (conditions.structural_input.structural_2d.ENABLED != 0) return true;
  if (!elements->volumeElements.empty()) return false;
  for (const fem::SurfaceElement& element : elements->surfaceElements)
    if (isPlaneElement(element)) return true;
  return false;
}

double structural2DThickness() {
  const double t = conditions.structural_input.structural_2d.THICKNESS;
  return t > 0.0 ? t : 1.0;
}

int displacementEquation(const fem::Node* node, int k) {
  if (node == nullptr || !node->potential || k < 0 || k > 2) return 0;
  // Adding k to the x type selects y or z, so the three enumerators must stay consecutive;
  // givenDisplacement relies on the same for the given types.
  const fem::Variable* v = node->potential->findVariable(
      static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_UNKNOWN + k));
  return v != nullptr ? v->number() : 0;
}

// On false, value is left untouched, so a caller that reads it regardless must set it first.
bool givenDisplacement(const fem::Node* node, int k, double& value) {
  if (node == nullptr || !node->potential || k < 0 || k > 2) return false;
  const fem::Variable* v = node->potential->findVariable(
      static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_GIVEN + k));
  if (v == nullptr) return false;
  value = v->value;
  return true;
}

int fixedDisplacementComponents(const fem::Mesh* mesh) {
  const fem::NodeSet* nodes = mesh != nullptr ? mesh->nodeSet.get() : nullptr;
  if (nodes == nullptr || !nodes->nodes) return 0;
  std::map<int, const config::STRUCTURAL_BOUNDARY_CONDITION*> conditionOf;
  for (const auto& c : conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC) conditionOf[c.NODE_ID] = &c;
  int fixed = 0;
  for (const auto& [id, c] : conditionOf) {
    const int at = nodes->indexOf(id);
    if (at < 0) continue;
    const int fixes[3] = {c->FIX_UX, c->FIX_UY, c->FIX_UZ};
    double value = 0.0;
    // FIX_UX = 1, FIX_UY = 1, FIX_UZ = 0 on a numbered node adds 2, even in a plane model, where z
    // is given without a condition.
    for (int k = 0; k < 3; ++k) fixed += fixes[k] != 0 && givenDisplacement(&nodes->nodes[at], k, value);
  }
  return fixed;
}

}  // namespace matrix
