#pragma once
// Result rows of the interface thermal resistances: made by the node split,
// completed when the conductances are stamped, kept in the run
// configuration record for the post-processing and its reports. Field
// names are the report columns.
#include <limits>
#include <string>
#include <vector>

namespace config {

// One original / duplicate node pair of one interface face.
struct InterfaceThermalResistanceNodePairRow {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  int face_index = 0;
  int side_a_element_id = 0;
  int side_b_element_id = 0;
  int side_a_property_id = 0;
  int side_b_property_id = 0;
  int original_node_id = 0;
  int duplicate_node_id = 0;
  int original_equation_id = -1;
  int duplicate_equation_id = -1;
  int node_pair_index = 0;
  int face_node_count = 0;
  double face_area = 0.0;
  double h_equiv = 0.0;
  double area_resistance = 0.0;
  double layer_thermal_conductivity = 0.0;
  double layer_thickness = 0.0;
  double face_conductance = 0.0;
  // On a first-order face an equal share of face_conductance. On a face
  // with mid-side nodes the node's face weight h_equiv * integral N_i dA
  // (negative at the corners of 8-node quadrilaterals, zero at those of
  // 6-node triangles), the sum of its face_matrix_row.
  double node_pair_conductance = 0.0;
  // Not report columns: the face's local index in the side-A and side-B
  // elements, which with the element ids name the two boundary faces the
  // interface's heat crosses once the split has parted them.
  int side_a_local_face = -1;
  int side_b_local_face = -1;
  // Not a report column. On a face with mid-side nodes, the node's row of
  // the face's consistent matrix h_equiv * integral N_i N_j dA over the
  // face's node pairs in row order (the face's rows are consecutive);
  // empty on a first-order face.
  std::vector<double> face_matrix_row;
};

// One duplicated node.
struct InterfaceThermalResistanceNodeSplitRow {
  std::string coupling_name;
  std::string split_side;
  int original_node_id = 0;
  int duplicate_node_id = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The totals of one interface resistance request.
struct InterfaceThermalResistanceSummary {
  std::string coupling_name;
  std::string mode;
  std::string split_side;
  std::string assembly;
  std::string side_a_property_ids;
  std::string side_b_property_ids;
  int interface_face_count = 0;
  int duplicated_node_count = 0;
  int assembled_node_pair_count = 0;
  double interface_area = 0.0;
  double h_equiv = 0.0;
  double area_resistance = 0.0;
  double layer_thermal_conductivity = 0.0;
  double layer_thickness = 0.0;
  double total_conductance = 0.0;
  double equivalent_resistance = std::numeric_limits<double>::infinity();
};

}  // namespace config
