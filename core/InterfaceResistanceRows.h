#pragma once
// Result rows of the interface thermal-resistance node split, kept in the
// run configuration record for the post-processing and its reports. Only
// what the record needs to hold them by value; the interface analysis
// extends them with its report columns.
#include <string>

namespace thermal_network {

// One original / duplicate node pair of one interface face.
struct InterfaceThermalResistanceNodePairRow {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  int original_node_id = 0;
  int duplicate_node_id = 0;
};

// One duplicated node.
struct InterfaceThermalResistanceNodeSplitRow {
  std::string coupling_name;
  std::string split_side;
  int original_node_id = 0;
  int duplicate_node_id = 0;
};

// The totals of one interface resistance request.
struct InterfaceThermalResistanceSummary {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  std::string assembly;
};

}  // namespace thermal_network
