#pragma once
// Constant tables of the volume element types: local node coordinates,
// centre points, face node lists, ORMEL and FEMAP node orders, and the edge
// tables of the first-order types. Node numbers are 1-based local numbers in
// the internal node order of the type.
#include <cstdint>

namespace table {

struct VolumeElementTables {
  // (xi, eta, zeta) per node, in node order.
  static const double node_local_coordinates_L_H[8 * 3];
  static const double node_local_coordinates_Q_H[20 * 3];
  static const double node_local_coordinates_Q_H2[27 * 3];
  static const double node_local_coordinates_L_P[6 * 3];
  static const double node_local_coordinates_Q_P[15 * 3];
  static const double node_local_coordinates_L_Tetra[4 * 3];
  static const double node_local_coordinates_Q_Tetra[10 * 3];
  static const double node_local_coordinates_L_Pyramid[5 * 3];
  static const double node_local_coordinates_Q_Pyramid[13 * 3];

  static const double center_hexahedral[3];
  static const double center_prism[3];
  static const double center_tetra[3];
  static const double center_pyramid[3];

  // Per face a list of local node numbers: corners, then mid nodes in the
  // order the face's own corners give, then (27-node hexahedron) the face
  // centre. Outward lists run counter-clockwise seen from outside; inward
  // lists keep the first corner and reverse the others.
  static const std::uint16_t* const outward_surface_nodes_LH[6];
  static const std::uint16_t* const inward_surface_nodes_LH[6];
  static const std::uint16_t* const outward_surface_nodes_QH[6];
  static const std::uint16_t* const inward_surface_nodes_QH[6];
  static const std::uint16_t* const outward_surface_nodes_QHX[6];
  static const std::uint16_t* const inward_surface_nodes_QHX[6];
  static const std::uint16_t* const outward_surface_nodes_LP[5];
  static const std::uint16_t* const inward_surface_nodes_LP[5];
  static const std::uint16_t* const outward_surface_nodes_QP[5];
  static const std::uint16_t* const inward_surface_nodes_QP[5];
  static const std::uint16_t* const outward_surface_nodes_LT[4];
  static const std::uint16_t* const inward_surface_nodes_LT[4];
  static const std::uint16_t* const outward_surface_nodes_QT[4];
  static const std::uint16_t* const inward_surface_nodes_QT[4];
  static const std::uint16_t* const outward_surface_nodes_LPyramid[5];
  static const std::uint16_t* const inward_surface_nodes_LPyramid[5];
  static const std::uint16_t* const outward_surface_nodes_QPyramid[5];
  static const std::uint16_t* const inward_surface_nodes_QPyramid[5];

  // Entry k: the internal node standing at position k of an ORMEL record.
  static const int ORMEL_nodes_L_H[8];
  static const int ORMEL_nodes_Q_H[20];
  static const int ORMEL_nodes_L_P[6];
  static const int ORMEL_nodes_Q_P[15];
  static const int ORMEL_nodes_L_Tetra[4];
  static const int ORMEL_nodes_Q_Tetra[10];
  static const int ORMEL_nodes_L_Pyramid[6];
  static const int ORMEL_nodes_Q_Pyramid[15];

  // Entry j: the internal node held by slot j of a FEMAP record (0: empty).
  static const int FEMAP_nodes_L_H[8];
  static const int FEMAP_nodes_Q_H[20];
  static const int FEMAP_nodes_L_P[7];
  static const int FEMAP_nodes_Q_P[20];
  static const int FEMAP_nodes_L_Tetra[5];
  static const int FEMAP_nodes_Q_Tetra[15];
  static const int FEMAP_nodes_L_Pyramid[7];
  static const int FEMAP_nodes_Q_Pyramid[19];

  // Edges of the first-order types (end nodes) and, per edge, its mid node
  // in the second-order partner.
  static const std::int32_t edge_nodes_of_LH[12][2];
  static const std::uint16_t mid_node_of_LH[12];
  static const std::int32_t edge_nodes_of_L_Prism[9][2];
  static const std::uint16_t mid_node_of_L_Prism[9];
  static const std::int32_t edge_nodes_of_L_Tetra[6][2];
  static const std::uint16_t mid_node_of_L_Tetra[6];
  static const std::int32_t edge_nodes_of_L_Pyramid[8][2];
  static const std::uint16_t mid_node_of_L_Pyramid[8];
};

}  // namespace table
