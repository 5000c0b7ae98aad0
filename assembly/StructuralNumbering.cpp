// Displacement numbering of structural runs: per node x, y, z in turn, a
// given value where a displacement condition fixes the component (and z
// always in a plane model), otherwise the next free equation number.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "assembly/CylindricalConstraintPenalty.h"
#include "assembly/StructuralModel.h"
#include "assembly/SystemMatrices.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"

namespace matrix {

namespace {

using Condition = config::STRUCTURAL_BOUNDARY_CONDITION;

// A condition whose node the numbering did not reach fixes nothing: the
// user hears of it, and the load balance does not count it.
void warnUnreachedConditions(const std::map<int, const Condition*>& conditionOf) {
  const fem::Mesh* mesh = conditions.mesh;
  const fem::NodeSet* nodes = mesh != nullptr ? mesh->nodeSet.get() : nullptr;
  for (const auto& [id, condition] : conditionOf) {
    const int at = nodes != nullptr ? nodes->indexOf(id) : -1;
    const std::string name = "STRUCTURAL_DISPLACEMENT_BC node " + std::to_string(id);
    if (at < 0)
      utility::warn(name + ": ignored, the node is not in the mesh");
    else if (!nodes->nodes[at].potential)
      utility::warn(name + ": ignored, the node belongs to no element that carries stiffness");
    else if (condition->FIX_UX == 0 && condition->FIX_UY == 0 && condition->FIX_UZ == 0)
      utility::warn(name + ": ignored, it fixes no component (FIX_UX, FIX_UY and FIX_UZ are 0)");
  }
}

// A modal run finds the free vibrations about the held position: a fixed
// component is held at 0 whatever value the input gives it.
void warnFixedValuesOfModalRun(const fem::Node& node, const Condition& c) {
  static const char* const names[3] = {"UX", "UY", "UZ"};
  const int fixes[3] = {c.FIX_UX, c.FIX_UY, c.FIX_UZ};
  const double values[3] = {c.UX, c.UY, c.UZ};
  std::string given;
  for (int k = 0; k < 3; ++k) {
    const auto variable = node.potential->findVariable(
        static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_GIVEN + k));
    if (fixes[k] == 0 || values[k] == 0.0 || variable == nullptr || variable->value != values[k]) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%s%s = %.15g", given.empty() ? "" : ", ", names[k], values[k]);
    given += text;
  }
  if (!given.empty())
    utility::warn("STRUCTURAL_DISPLACEMENT_BC node " + std::to_string(node.id) + ": " + given +
                  " taken as 0: fixed values are taken as 0 in a modal run");
}

}  // namespace

void SystemMatrices::defineUnknownStructural(fem::ElementSet* elements) {
  if (elements == nullptr) return;
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  // One condition per node: the input reader merges entries given apart.
  std::map<int, const Condition*> conditionOf;
  for (const Condition& c : input.STRUCTURAL_DISPLACEMENT_BC) conditionOf[c.NODE_ID] = &c;

  const bool planeMode = isStructural2DModel(elements);
  if (input.structural_2d.ENABLED == 0 && elements->volumeElements.empty() &&
      elements->surfaceElements.empty()) {
    warnUnreachedConditions(conditionOf);
    return;
  }

  const auto numberNode = [&](fem::Node* node) {
    if (node == nullptr) return;
    if (!node->potential) node->potential = std::make_unique<fem::Potential>();
    fem::Potential& potential = *node->potential;
    const auto found = conditionOf.find(node->id);
    const Condition* c = found != conditionOf.end() ? found->second : nullptr;
    const int fixes[3] = {c ? c->FIX_UX : 0, c ? c->FIX_UY : 0, c ? c->FIX_UZ : 0};
    const double values[3] = {c ? c->UX : 0.0, c ? c->UY : 0.0, c ? c->UZ : 0.0};
    for (int k = 0; k < 3; ++k) {
      const auto unknown = static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_UNKNOWN + k);
      const auto given = static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_GIVEN + k);
      if (potential.findVariable(unknown) != nullptr || potential.findVariable(given) != nullptr) continue;
      const bool planeZ = k == 2 && planeMode;
      if (fixes[k] != 0 || planeZ)
        potential.setVariables(given, ++no_givenPotentials, planeZ ? 0.0 : values[k]);
      else
        potential.setVariables(unknown, ++no_unknowns, 1.0);
    }
  };

  for (fem::VolumeElement& element : elements->volumeElements)
    for (fem::Node* node : element.nodes) numberNode(node);
  if (planeMode) {
    for (fem::SurfaceElement& element : elements->surfaceElements)
      if (isPlaneElement(element))
        for (fem::Node* node : element.nodes) numberNode(node);
    utility::Checker::printCheck(
        "STRUCTURAL_2D_UNKNOWNS: enabled, UZ fixed automatically, plane_stress=%d, thickness=% .6e\n",
        input.structural_2d.PLANE_STRESS, input.structural_2d.THICKNESS);
  }
  if (input.structural_modal.ENABLED != 0 && conditions.mesh != nullptr && conditions.mesh->nodeSet) {
    const fem::NodeSet& nodes = *conditions.mesh->nodeSet;
    for (const auto& [id, condition] : conditionOf) {
      const int at = nodes.indexOf(id);
      if (at >= 0 && nodes.nodes[at].potential) warnFixedValuesOfModalRun(nodes.nodes[at], *condition);
    }
    warnPrescribedValuesOfModalRun();
  }
  warnUnreachedConditions(conditionOf);
}

}  // namespace matrix
