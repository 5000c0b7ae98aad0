#pragma once
// Constant tables of the surface element types: local node coordinates,
// centre points, ORMEL and FEMAP node orders and the edge tables of the
// first-order types. Node numbers are 1-based local numbers.
#include <cstdint>

namespace table {

struct SurfaceElementTables {
  // (xi, eta) per node, in node order.
  static const double node_local_coordinates_L_Q[4 * 2];
  static const double node_local_coordinates_Q_Q[8 * 2];
  static const double node_local_coordinates_Q_Q2[9 * 2];
  static const double node_local_coordinates_L_Triangle[3 * 2];
  static const double node_local_coordinates_Q_Triangle[6 * 2];

  static const double center_quadrilateral[2];
  static const double center_triangle[2];

  // Entry k: the internal node standing at position k of an ORMEL record.
  static const int ORMEL_nodes_L_Q[4];
  static const int ORMEL_nodes_Q_Q[8];
  static const int ORMEL_nodes_L_T[3];
  static const int ORMEL_nodes_Q_T[6];

  // Entry j: the internal node held by slot j of a FEMAP record (0: empty).
  static const int FEMAP_nodes_L_Q[4];
  static const int FEMAP_nodes_Q_Q[8];
  static const int FEMAP_nodes_L_T[3];
  static const int FEMAP_nodes_Q_T[7];

  // Edges of the first-order types and, per edge, its mid node in the
  // second-order partner.
  static const std::int32_t edge_nodes_of_LQ[4][2];
  static const std::uint16_t mid_node_of_LQ[4];
  static const std::int32_t edge_nodes_of_LT[3][2];
  static const std::uint16_t mid_node_of_L_Triangle[3];
};

}  // namespace table
