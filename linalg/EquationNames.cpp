/*
 * Turns equation numbers into text for messages by trying two sources in order. describeEquation
 * first scans the mesh nodes for a variable carrying the number and words it through unknownName;
 * if that yields nothing, networkNode tries the number as a row past the mesh's unknowns. An empty
 * string means "not known" throughout, and equationName then leaves out the parentheses. The
 * wording and the network lookup depend on the global conditions, so they hold for the run loaded
 * there.
 */
#include "linalg/EquationNames.h"

#include "core/config/Conditions.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/elements/Potential.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace matrix {

namespace {

std::string networkNode(int equation) {
  const auto& input = conditions.thermal_network_input;
  // Network rows follow the mesh's unknowns: with 10 of those, equation 11 gives local 0, while
  // equation 10 gives -1 and is refused below.
  const int local = equation - 1 - input.fem_unknown_count;
  if (conditions.ANALYSIS_TYPE != 1 || input.enabled == 0 || local < 0) return "";
  config::ThermalNetworkDofMap dofMap;
  std::string error;
  if (!dofMap.build(input.network_model, input.fem_unknown_count, error)) return "";
  return describeNetworkEquation(input.network_model, dofMap, local);
}

}  // namespace

std::string equationName(int equation, const std::string& standsFor) {
  std::string name = "equation " + std::to_string(equation);
  if (!standsFor.empty()) name += " (" + standsFor + ")";
  return name;
}

int displacementComponent(fem::Variable::VARIABLE_TYPE type) {
  switch (type) {
    case fem::Variable::DISPLACEMENT_X_UNKNOWN:
      return 0;
    case fem::Variable::DISPLACEMENT_Y_UNKNOWN:
      return 1;
    case fem::Variable::DISPLACEMENT_Z_UNKNOWN:
      return 2;
    default:
      return -1;
  }
}

std::string unknownName(int nodeId, fem::Variable::VARIABLE_TYPE type) {
  const std::string node = "node " + std::to_string(nodeId) + ", ";
  if (type == fem::Variable::SCALAR_UNKNOWN)
    return node + (conditions.ANALYSIS_TYPE == 1 ? "temperature" : "potential");
  const int component = displacementComponent(type);
  if (component < 0) return "";
  // The index picks a single character, so component 1 appends 'y'; the test above keeps -1 out of
  // it.
  return node + "displacement " + "xyz"[component];
}

std::string describeEquation(const fem::Mesh* mesh, int equation) {
  if (equation < 1) return "";
  if (mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes) {
    const fem::NodeSet& nodes = *mesh->nodeSet;
    for (int i = 0; i < nodes.no_nodes; ++i) {
      const fem::Node& node = nodes.nodes[i];
      if (!node.potential) continue;
      for (const fem::Variable& variable : node.potential->variables) {
        if (variable.number() != equation) continue;
        const std::string name = unknownName(node.id, variable.type);
        // A match without a name does not end the search: later variables and then the network are
        // still tried.
        if (!name.empty()) return name;
      }
    }
  }
  return networkNode(equation);
}

std::string describeNetworkEquation(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                                    int local) {
  if (local < 0 || local >= dofMap.numUnknowns()) return "";
  const int node = dofMap.nodeIdFromLocalEquation(local);
  if (node < 0 || node >= model.nodes.numNodes()) return "";
  return "thermal network node '" + model.nodes.getNodeName(node) + "'";
}

}  // namespace matrix
