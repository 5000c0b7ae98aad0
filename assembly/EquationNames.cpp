/*
 * Turns an equation number into words for messages. describeEquation searches the mesh's node
 * variables first and, when no unknown carries the number, treats it as a row of the thermal
 * network, whose equations follow the mesh's unknowns. An empty string means that neither could
 * name it.
 */
#include "assembly/EquationNames.h"

#include "core/config/Conditions.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/elements/Potential.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace matrix {

namespace {

const char* unknownName(fem::Variable::VARIABLE_TYPE type) {
  switch (type) {
    case fem::Variable::SCALAR_UNKNOWN:
      return conditions.ANALYSIS_TYPE == 1 ? "temperature" : "potential";
    case fem::Variable::DISPLACEMENT_X_UNKNOWN:
      return "displacement x";
    case fem::Variable::DISPLACEMENT_Y_UNKNOWN:
      return "displacement y";
    case fem::Variable::DISPLACEMENT_Z_UNKNOWN:
      return "displacement z";
    default:
      return nullptr;  // a given value is no equation
  }
}

std::string networkNode(int equation) {
  const auto& input = conditions.thermal_network_input;
  // With 100 mesh unknowns, equation 101 becomes local 0, the network's first; equation 100 gives
  // -1 and so an empty string.
  const int local = equation - 1 - input.fem_unknown_count;
  if (conditions.ANALYSIS_TYPE != 1 || input.enabled == 0 || local < 0) return "";
  thermal_network::ThermalNetworkDofMap dofMap;
  std::string error;
  if (!dofMap.build(input.network_model, input.fem_unknown_count, error)) return "";
  return describeNetworkEquation(input.network_model, dofMap, local);
}

}  // namespace

std::string describeEquation(const fem::Mesh* mesh, int equation) {
  if (mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes) {
    const fem::NodeSet& nodes = *mesh->nodeSet;
    for (int i = 0; i < nodes.no_nodes; ++i) {
      const fem::Node& node = nodes.nodes[i];
      if (!node.potential) continue;
      for (const fem::Variable& variable : node.potential->variables) {
        const char* name = unknownName(variable.type);
        // The name test keeps given values out: they carry numbers of their own, which could equal
        // the equation sought.
        if (name != nullptr && variable.number() == equation)
          return "node " + std::to_string(node.id) + ", " + name;
      }
    }
  }
  return networkNode(equation);
}

std::string describeNetworkEquation(const thermal_network::NetworkModel& model,
                                    const thermal_network::ThermalNetworkDofMap& dofMap, int local) {
  if (local < 0 || local >= dofMap.numUnknowns()) return "";
  const int node = dofMap.nodeIdFromLocalEquation(local);
  // A node id outside the model's list gives an empty string rather than reaching getNodeName.
  if (node < 0 || node >= model.nodes.numNodes()) return "";
  return "thermal network node '" + model.nodes.getNodeName(node) + "'";
}

}  // namespace matrix
