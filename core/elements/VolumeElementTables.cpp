#include "core/elements/VolumeElementTables.h"

namespace table {

namespace {
using U16 = std::uint16_t;

// Face rows; each pointer table below names one row per face.
const U16 LH_out[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                          {2, 3, 7, 6}, {4, 8, 7, 3}, {1, 5, 8, 4}};
const U16 LH_in[6][4] = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                         {2, 6, 7, 3}, {4, 3, 7, 8}, {1, 4, 8, 5}};

const U16 QH_out[6][8] = {{1, 4, 3, 2, 13, 16, 9, 10}, {5, 6, 7, 8, 12, 11, 14, 15},
                          {1, 2, 6, 5, 9, 12, 17, 18}, {2, 3, 7, 6, 16, 15, 18, 19},
                          {4, 8, 7, 3, 20, 19, 10, 11}, {1, 5, 8, 4, 17, 20, 13, 14}};
const U16 QH_in[6][8] = {{1, 2, 3, 4, 9, 10, 13, 16}, {5, 8, 7, 6, 14, 15, 12, 11},
                         {1, 5, 6, 2, 17, 18, 9, 12}, {2, 6, 7, 3, 18, 19, 16, 15},
                         {4, 3, 7, 8, 10, 11, 20, 19}, {1, 4, 8, 5, 13, 14, 17, 20}};

const U16 QHX_out[6][9] = {{1, 4, 3, 2, 13, 16, 9, 10, 21}, {5, 6, 7, 8, 12, 11, 14, 15, 22},
                           {1, 2, 6, 5, 9, 12, 17, 18, 25}, {2, 3, 7, 6, 16, 15, 18, 19, 24},
                           {4, 8, 7, 3, 20, 19, 10, 11, 26}, {1, 5, 8, 4, 17, 20, 13, 14, 23}};
const U16 QHX_in[6][9] = {{1, 2, 3, 4, 9, 10, 13, 16, 21}, {5, 8, 7, 6, 14, 15, 12, 11, 22},
                          {1, 5, 6, 2, 17, 18, 9, 12, 25}, {2, 6, 7, 3, 18, 19, 16, 15, 24},
                          {4, 3, 7, 8, 10, 11, 20, 19, 26}, {1, 4, 8, 5, 13, 14, 17, 20, 23}};

const U16 LP_out_t[2][3] = {{1, 3, 2}, {4, 5, 6}};
const U16 LP_out_q[3][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}};
const U16 LP_in_t[2][3] = {{1, 2, 3}, {4, 6, 5}};
const U16 LP_in_q[3][4] = {{1, 4, 5, 2}, {2, 5, 6, 3}, {3, 6, 4, 1}};

const U16 QP_out_t[2][6] = {{1, 3, 2, 9, 8, 7}, {4, 5, 6, 10, 11, 12}};
const U16 QP_out_q[3][8] = {{1, 2, 5, 4, 7, 10, 13, 14},
                            {2, 3, 6, 5, 8, 11, 14, 15},
                            {3, 1, 4, 6, 9, 12, 15, 13}};
const U16 QP_in_t[2][6] = {{1, 2, 3, 7, 8, 9}, {4, 6, 5, 12, 11, 10}};
const U16 QP_in_q[3][8] = {{1, 4, 5, 2, 13, 14, 7, 10},
                           {2, 5, 6, 3, 14, 15, 8, 11},
                           {3, 6, 4, 1, 15, 13, 9, 12}};

const U16 LT_out[4][3] = {{2, 3, 4}, {1, 4, 3}, {1, 2, 4}, {1, 3, 2}};
const U16 LT_in[4][3] = {{2, 4, 3}, {1, 3, 4}, {1, 4, 2}, {1, 2, 3}};

const U16 QT_out[4][6] = {{2, 3, 4, 8, 9, 10}, {1, 4, 3, 7, 9, 6},
                          {1, 2, 4, 5, 10, 7}, {1, 3, 2, 6, 8, 5}};
const U16 QT_in[4][6] = {{2, 4, 3, 10, 9, 8}, {1, 3, 4, 6, 9, 7},
                         {1, 4, 2, 7, 10, 5}, {1, 2, 3, 5, 8, 6}};

const U16 LPyr_out_q[4] = {2, 5, 4, 3};
const U16 LPyr_out_t[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}};
const U16 LPyr_in_q[4] = {2, 3, 4, 5};
const U16 LPyr_in_t[4][3] = {{1, 3, 2}, {1, 4, 3}, {1, 5, 4}, {1, 2, 5}};

const U16 QPyr_out_q[8] = {2, 5, 4, 3, 8, 9, 6, 7};
const U16 QPyr_out_t[4][6] = {{1, 2, 3, 10, 6, 11}, {1, 3, 4, 11, 9, 12},
                              {1, 4, 5, 12, 7, 13}, {1, 5, 2, 13, 8, 10}};
const U16 QPyr_in_q[8] = {2, 3, 4, 5, 6, 7, 8, 9};
const U16 QPyr_in_t[4][6] = {{1, 3, 2, 11, 6, 10}, {1, 4, 3, 12, 9, 11},
                             {1, 5, 4, 13, 7, 12}, {1, 2, 5, 10, 8, 13}};
}  // namespace

const double VolumeElementTables::node_local_coordinates_L_H[8 * 3] = {
    -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,  //
    -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};

const double VolumeElementTables::node_local_coordinates_Q_H[20 * 3] = {
    -1, -1, -1, 1,  -1, -1, 1,  1, -1, -1, 1,  -1,  // 1-4
    -1, -1, 1,  1,  -1, 1,  1,  1, 1,  -1, 1,  1,   // 5-8
    0,  -1, -1, 0,  1,  -1, 0,  1, 1,  0,  -1, 1,   // 9-12 parallel to xi
    -1, 0,  -1, -1, 0,  1,  1,  0, 1,  1,  0,  -1,  // 13-16 parallel to eta
    -1, -1, 0,  1,  -1, 0,  1,  1, 0,  -1, 1,  0};  // 17-20 vertical

const double VolumeElementTables::node_local_coordinates_Q_H2[27 * 3] = {
    -1, -1, -1, 1,  -1, -1, 1,  1, -1, -1, 1,  -1,  // 1-4
    -1, -1, 1,  1,  -1, 1,  1,  1, 1,  -1, 1,  1,   // 5-8
    0,  -1, -1, 0,  1,  -1, 0,  1, 1,  0,  -1, 1,   // 9-12
    -1, 0,  -1, -1, 0,  1,  1,  0, 1,  1,  0,  -1,  // 13-16
    -1, -1, 0,  1,  -1, 0,  1,  1, 0,  -1, 1,  0,   // 17-20
    0,  0,  -1, 0,  0,  1,  -1, 0, 0,  1,  0,  0,   // 21-24 face centres
    0,  -1, 0,  0,  1,  0,  0,  0, 0};              // 25-26 face centres, 27 body centre

const double VolumeElementTables::node_local_coordinates_L_P[6 * 3] = {
    0, 0, -1, 1, 0, -1, 0, 1, -1,  //
    0, 0, 1,  1, 0, 1,  0, 1, 1};

const double VolumeElementTables::node_local_coordinates_Q_P[15 * 3] = {
    0,   0,   -1, 1,   0,   -1, 0, 1,   -1,  // 1-3
    0,   0,   1,  1,   0,   1,  0, 1,   1,   // 4-6
    0.5, 0,   -1, 0.5, 0.5, -1, 0, 0.5, -1,  // 7-9
    0.5, 0,   1,  0.5, 0.5, 1,  0, 0.5, 1,   // 10-12
    0,   0,   0,  1,   0,   0,  0, 1,   0};  // 13-15

const double VolumeElementTables::node_local_coordinates_L_Tetra[4 * 3] = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

const double VolumeElementTables::node_local_coordinates_Q_Tetra[10 * 3] = {
    0,   0,   0,   1, 0,   0,   0,   1,   0,   0, 0, 1,  // 1-4
    0.5, 0,   0,   0, 0.5, 0,   0,   0,   0.5,           // 5-7
    0.5, 0.5, 0,   0, 0.5, 0.5, 0.5, 0,   0.5};          // 8-10

const double VolumeElementTables::node_local_coordinates_L_Pyramid[5 * 3] = {
    0, 0, 1,  // apex
    -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};

const double VolumeElementTables::node_local_coordinates_Q_Pyramid[13 * 3] = {
    0,    0,    1,                                       // apex
    -1,   -1,   0,   1,   -1,   0,   1,   1,   0,   -1, 1, 0,  // 2-5
    0,    -1,   0,   0,   1,    0,   -1,  0,   0,   1,  0, 0,  // 6-9
    -0.5, -0.5, 0.5, 0.5, -0.5, 0.5, 0.5, 0.5, 0.5, -0.5, 0.5, 0.5};  // 10-13

const double VolumeElementTables::center_hexahedral[3] = {0, 0, 0};
const double VolumeElementTables::center_prism[3] = {1.0 / 3.0, 1.0 / 3.0, 0};
const double VolumeElementTables::center_tetra[3] = {0.25, 0.25, 0.25};
const double VolumeElementTables::center_pyramid[3] = {0, 0, 1.0 / 3.0};

const U16* const VolumeElementTables::outward_surface_nodes_LH[6] = {
    LH_out[0], LH_out[1], LH_out[2], LH_out[3], LH_out[4], LH_out[5]};
const U16* const VolumeElementTables::inward_surface_nodes_LH[6] = {
    LH_in[0], LH_in[1], LH_in[2], LH_in[3], LH_in[4], LH_in[5]};
const U16* const VolumeElementTables::outward_surface_nodes_QH[6] = {
    QH_out[0], QH_out[1], QH_out[2], QH_out[3], QH_out[4], QH_out[5]};
const U16* const VolumeElementTables::inward_surface_nodes_QH[6] = {
    QH_in[0], QH_in[1], QH_in[2], QH_in[3], QH_in[4], QH_in[5]};
const U16* const VolumeElementTables::outward_surface_nodes_QHX[6] = {
    QHX_out[0], QHX_out[1], QHX_out[2], QHX_out[3], QHX_out[4], QHX_out[5]};
const U16* const VolumeElementTables::inward_surface_nodes_QHX[6] = {
    QHX_in[0], QHX_in[1], QHX_in[2], QHX_in[3], QHX_in[4], QHX_in[5]};
const U16* const VolumeElementTables::outward_surface_nodes_LP[5] = {
    LP_out_t[0], LP_out_t[1], LP_out_q[0], LP_out_q[1], LP_out_q[2]};
const U16* const VolumeElementTables::inward_surface_nodes_LP[5] = {
    LP_in_t[0], LP_in_t[1], LP_in_q[0], LP_in_q[1], LP_in_q[2]};
const U16* const VolumeElementTables::outward_surface_nodes_QP[5] = {
    QP_out_t[0], QP_out_t[1], QP_out_q[0], QP_out_q[1], QP_out_q[2]};
const U16* const VolumeElementTables::inward_surface_nodes_QP[5] = {
    QP_in_t[0], QP_in_t[1], QP_in_q[0], QP_in_q[1], QP_in_q[2]};
const U16* const VolumeElementTables::outward_surface_nodes_LT[4] = {
    LT_out[0], LT_out[1], LT_out[2], LT_out[3]};
const U16* const VolumeElementTables::inward_surface_nodes_LT[4] = {
    LT_in[0], LT_in[1], LT_in[2], LT_in[3]};
const U16* const VolumeElementTables::outward_surface_nodes_QT[4] = {
    QT_out[0], QT_out[1], QT_out[2], QT_out[3]};
const U16* const VolumeElementTables::inward_surface_nodes_QT[4] = {
    QT_in[0], QT_in[1], QT_in[2], QT_in[3]};
const U16* const VolumeElementTables::outward_surface_nodes_LPyramid[5] = {
    LPyr_out_q, LPyr_out_t[0], LPyr_out_t[1], LPyr_out_t[2], LPyr_out_t[3]};
const U16* const VolumeElementTables::inward_surface_nodes_LPyramid[5] = {
    LPyr_in_q, LPyr_in_t[0], LPyr_in_t[1], LPyr_in_t[2], LPyr_in_t[3]};
const U16* const VolumeElementTables::outward_surface_nodes_QPyramid[5] = {
    QPyr_out_q, QPyr_out_t[0], QPyr_out_t[1], QPyr_out_t[2], QPyr_out_t[3]};
const U16* const VolumeElementTables::inward_surface_nodes_QPyramid[5] = {
    QPyr_in_q, QPyr_in_t[0], QPyr_in_t[1], QPyr_in_t[2], QPyr_in_t[3]};

// ORMEL: around the bottom face alternating corner and mid-side node, then
// the vertical mid nodes, then around the top face. Pyramids are written as
// prisms whose vertical edge through the apex has collapsed.
const int VolumeElementTables::ORMEL_nodes_L_H[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const int VolumeElementTables::ORMEL_nodes_Q_H[20] = {1, 9,  2,  16, 3, 10, 4,  13, 17, 18,
                                                      19, 20, 5, 12, 6, 15, 7, 11, 8,  14};
const int VolumeElementTables::ORMEL_nodes_L_P[6] = {1, 2, 3, 4, 5, 6};
const int VolumeElementTables::ORMEL_nodes_Q_P[15] = {1, 7, 2, 8, 3, 9, 13, 14, 15, 4, 10, 5, 11, 6, 12};
const int VolumeElementTables::ORMEL_nodes_L_Tetra[4] = {1, 2, 3, 4};
const int VolumeElementTables::ORMEL_nodes_Q_Tetra[10] = {1, 5, 2, 8, 3, 6, 7, 10, 9, 4};
const int VolumeElementTables::ORMEL_nodes_L_Pyramid[6] = {1, 3, 2, 1, 4, 5};
const int VolumeElementTables::ORMEL_nodes_Q_Pyramid[15] = {1, 11, 3, 6, 2, 10, 1, 9, 8, 1, 12, 4, 7, 5, 13};

const int VolumeElementTables::FEMAP_nodes_L_H[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const int VolumeElementTables::FEMAP_nodes_Q_H[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  16,
                                                      10, 13, 17, 18, 19, 20, 12, 15, 11, 14};
const int VolumeElementTables::FEMAP_nodes_L_P[7] = {1, 2, 3, 0, 4, 5, 6};
const int VolumeElementTables::FEMAP_nodes_Q_P[20] = {1,  2,  3,  0, 4,  5,  6,  0, 7,  8,
                                                      9,  0,  13, 14, 15, 0, 10, 11, 12, 0};
const int VolumeElementTables::FEMAP_nodes_L_Tetra[5] = {1, 2, 3, 0, 4};
const int VolumeElementTables::FEMAP_nodes_Q_Tetra[15] = {1, 2, 3, 0, 4, 0, 0, 0, 5, 8, 6, 0, 7, 10, 9};
const int VolumeElementTables::FEMAP_nodes_L_Pyramid[7] = {1, 3, 2, 0, 1, 4, 5};
const int VolumeElementTables::FEMAP_nodes_Q_Pyramid[19] = {1, 3, 2, 0, 1, 4, 5,  0, 11, 6,
                                                            10, 0, 1, 9, 8, 0, 12, 7, 13};

const std::int32_t VolumeElementTables::edge_nodes_of_LH[12][2] = {
    {1, 2}, {4, 3}, {8, 7}, {5, 6}, {1, 4}, {5, 8}, {6, 7}, {2, 3}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
const U16 VolumeElementTables::mid_node_of_LH[12] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const std::int32_t VolumeElementTables::edge_nodes_of_L_Prism[9][2] = {
    {1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
const U16 VolumeElementTables::mid_node_of_L_Prism[9] = {7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::int32_t VolumeElementTables::edge_nodes_of_L_Tetra[6][2] = {
    {1, 2}, {1, 3}, {1, 4}, {2, 3}, {3, 4}, {4, 2}};
const U16 VolumeElementTables::mid_node_of_L_Tetra[6] = {5, 6, 7, 8, 9, 10};
const std::int32_t VolumeElementTables::edge_nodes_of_L_Pyramid[8][2] = {
    {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {5, 4}, {2, 5}, {3, 4}};
const U16 VolumeElementTables::mid_node_of_L_Pyramid[8] = {10, 11, 12, 13, 6, 7, 8, 9};

}  // namespace table
