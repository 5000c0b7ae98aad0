#include "core/elements/SurfaceElementTables.h"

namespace table {

const double SurfaceElementTables::node_local_coordinates_L_Q[4 * 2] = {-1, -1, 1, -1, 1, 1, -1, 1};
const double SurfaceElementTables::node_local_coordinates_Q_Q[8 * 2] = {
    -1, -1, 1, -1, 1, 1, -1, 1,  // corners
    0,  -1, 0, 1,  -1, 0, 1, 0};  // mid of 1-2, 4-3, 1-4, 2-3
const double SurfaceElementTables::node_local_coordinates_Q_Q2[9 * 2] = {
    -1, -1, 1, -1, 1,  1, -1, 1,  //
    0,  -1, 0, 1,  -1, 0, 1,  0,  //
    0,  0};
const double SurfaceElementTables::node_local_coordinates_L_Triangle[3 * 2] = {0, 0, 1, 0, 0, 1};
const double SurfaceElementTables::node_local_coordinates_Q_Triangle[6 * 2] = {
    0, 0, 1, 0, 0, 1,  // corners
    0.5, 0, 0.5, 0.5, 0, 0.5};  // mid of 1-2, 2-3, 3-1

const double SurfaceElementTables::center_quadrilateral[2] = {0, 0};
const double SurfaceElementTables::center_triangle[2] = {1.0 / 3.0, 1.0 / 3.0};

const int SurfaceElementTables::ORMEL_nodes_L_Q[4] = {1, 2, 3, 4};
const int SurfaceElementTables::ORMEL_nodes_Q_Q[8] = {1, 5, 2, 8, 3, 6, 4, 7};
const int SurfaceElementTables::ORMEL_nodes_L_T[3] = {1, 2, 3};
const int SurfaceElementTables::ORMEL_nodes_Q_T[6] = {1, 4, 2, 5, 3, 6};

const int SurfaceElementTables::FEMAP_nodes_L_Q[4] = {1, 2, 3, 4};
const int SurfaceElementTables::FEMAP_nodes_Q_Q[8] = {1, 2, 3, 4, 5, 8, 6, 7};
const int SurfaceElementTables::FEMAP_nodes_L_T[3] = {1, 2, 3};
const int SurfaceElementTables::FEMAP_nodes_Q_T[7] = {1, 2, 3, 0, 4, 5, 6};

const std::int32_t SurfaceElementTables::edge_nodes_of_LQ[4][2] = {{1, 2}, {4, 3}, {1, 4}, {2, 3}};
const std::uint16_t SurfaceElementTables::mid_node_of_LQ[4] = {5, 6, 7, 8};
const std::int32_t SurfaceElementTables::edge_nodes_of_LT[3][2] = {{1, 2}, {2, 3}, {3, 1}};
const std::uint16_t SurfaceElementTables::mid_node_of_L_Triangle[3] = {4, 5, 6};

}  // namespace table
