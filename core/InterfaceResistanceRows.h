#pragma once
// Result rows of the interface thermal-resistance node split, kept in the
// run configuration record for the post-processing and its reports. Only
// what the record needs to hold them by value.
#include <string>

namespace thermal_network {

// One original / duplicate node pair.
struct InterfaceThermalResistanceNodePairRow {
  std::string interface_name;
  int original_node_id = 0;
  int duplicate_node_id = 0;
};

// One duplicated node.
struct InterfaceThermalResistanceNodeSplitRow {
  std::string interface_name;
  int original_node_id = 0;
  int duplicate_node_id = 0;
};

// The totals of one interface resistance request.
struct InterfaceThermalResistanceSummary {
  std::string interface_name;
};

}  // namespace thermal_network
