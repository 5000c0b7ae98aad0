/*
 * Numbers the named nodes of a lumped network and separates the fixed ones from the free ones. The
 * registry gives ids to names, the model's elements refer to nodes by those ids, and build() turns
 * the finished model into equation numbers. Nodes or TEMP elements added after build() are not
 * seen until it runs again.
 */
#include "core/config/ThermalNetworkModel.h"

#include <cmath>

namespace config {

int NetworkNodeRegistry::getOrCreateNodeId(const std::string& name) {
  auto found = ids_by_name.find(name);
  if (found != ids_by_name.end()) return found->second;
  // The new id is the next index in names, so both containers must grow together to stay inverse
  // to each other.
  const int id = numNodes();
  ids_by_name.emplace(name, id);
  names.push_back(name);
  return id;
}

int NetworkNodeRegistry::findNodeId(const std::string& name) const {
  auto found = ids_by_name.find(name);
  return found == ids_by_name.end() ? -1 : found->second;
}

const std::string& NetworkNodeRegistry::getNodeName(int id) const {
  // A negative id becomes a huge index, which at() rejects as well.
  return names.at(static_cast<std::size_t>(id));
}

void NetworkNodeRegistry::clear() {
  ids_by_name.clear();
  names.clear();
}

void NetworkModel::clear() {
  nodes.clear();
  elements.clear();
}

void ThermalNetworkDofMap::clear() {
  equation_offset = 0;
  fixed_temperatures.clear();
  local_equation_by_node.clear();
  node_by_local_equation.clear();
}

bool ThermalNetworkDofMap::build(const NetworkModel& model, int equationOffset, std::string& error) {
  clear();
  equation_offset = equationOffset;
  const int numNodes = model.nodes.numNodes();
  local_equation_by_node.assign(numNodes, -1);

  for (const NetworkElement& element : model.elements) {
    if (element.type != TEMP) continue;
    const int n = element.node1;
    if (n < 0 || n >= numNodes) {
      error = "fixed temperature element references invalid node.";
      return false;
    }
    auto fixed = fixed_temperatures.find(n);
    // Repeats within 1e-12 are accepted and the last value is stored; 300 followed by 350 on one
    // node fails.
    if (fixed != fixed_temperatures.end() && std::fabs(fixed->second - element.value) > 1e-12) {
      error = "conflicting fixed temperature for node '" + model.nodes.getNodeName(n) + "'.";
      return false;
    }
    fixed_temperatures[n] = element.value;
  }

  // Needs the complete fixed set, so it cannot be merged into the loop above. With four nodes,
  // node 1 fixed and offset 100, the local equations are 0, -1, 1, 2 and node 3 gets equation 102.
  for (int i = 0; i < numNodes; ++i) {
    if (isFixedNode(i)) continue;
    local_equation_by_node[i] = static_cast<int>(node_by_local_equation.size());
    node_by_local_equation.push_back(i);
  }
  return true;
}

// A free node also gives 0.0, so ask isFixedNode first when the difference matters.
double ThermalNetworkDofMap::fixedTemperature(int nodeId) const {
  auto fixed = fixed_temperatures.find(nodeId);
  return fixed == fixed_temperatures.end() ? 0.0 : fixed->second;
}

int ThermalNetworkDofMap::localEquationId(int nodeId) const {
  if (nodeId < 0 || nodeId >= static_cast<int>(local_equation_by_node.size())) return -1;
  return local_equation_by_node[nodeId];
}

int ThermalNetworkDofMap::equationId(int nodeId) const {
  const int local = localEquationId(nodeId);
  // The sign is tested before the offset is added; otherwise a fixed node at offset 100 would
  // yield 99.
  return local < 0 ? -1 : local + equation_offset;
}

int ThermalNetworkDofMap::nodeIdFromLocalEquation(int localEquation) const {
  if (localEquation < 0 || localEquation >= numUnknowns()) return -1;
  return node_by_local_equation[localEquation];
}

}  // namespace config
