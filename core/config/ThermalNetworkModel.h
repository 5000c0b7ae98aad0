#pragma once
#include <map>
#include <string>
#include <vector>

namespace config {

// Node name <-> dense node id; ids are given in order of first use.
class NetworkNodeRegistry {
 public:
  int getOrCreateNodeId(const std::string& name);
  int findNodeId(const std::string& name) const;  // -1 when unknown
  const std::string& getNodeName(int id) const;   // std::out_of_range when invalid
  int numNodes() const { return static_cast<int>(names.size()); }
  void clear();

  std::map<std::string, int> ids_by_name;
  std::vector<std::string> names;
};

enum NetworkElementType {
  RTH = 0,
  GTH = 1,
  HEAT = 2,
  TEMP = 3,
  CTH = 4,
  R = 5,
  L = 6,
  C = 7,
  CPS = 8,
  VPS = 9,
  FEMH = 10,
};

struct NetworkElement {
  NetworkElementType type = RTH;
  std::string name;
  int node1 = -1;
  int node2 = -1;  // -1 for one-node kinds
  double value = 0.0;
  std::string surface;  // surface group of a FEMH port
};

// The lumped network: node registry and elements in insertion order.
class NetworkModel {
 public:
  void addElement(const NetworkElement& element) { elements.push_back(element); }
  void clear();

  NetworkNodeRegistry nodes;
  std::vector<NetworkElement> elements;
};

// Which nodes have a fixed temperature, and the equation number of every
// other node: free nodes are numbered in increasing node id after the offset.
class ThermalNetworkDofMap {
 public:
  // On failure error holds the message; the map is then to be discarded.
  bool build(const NetworkModel& model, int equationOffset, std::string& error);
  void clear();

  bool isFixedNode(int nodeId) const { return fixed_temperatures.count(nodeId) != 0; }
  double fixedTemperature(int nodeId) const;
  int equationId(int nodeId) const;
  int localEquationId(int nodeId) const;
  int nodeIdFromLocalEquation(int localEquation) const;
  int numUnknowns() const { return static_cast<int>(node_by_local_equation.size()); }
  int getEquationOffset() const { return equation_offset; }
  const std::map<int, double>& fixedTemperatures() const { return fixed_temperatures; }

  int equation_offset = 0;
  std::map<int, double> fixed_temperatures;
  std::vector<int> local_equation_by_node;
  std::vector<int> node_by_local_equation;
};

}  // namespace config
