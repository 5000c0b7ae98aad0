#include "core/elements/SurfaceElementType.h"

#include "core/elements/SurfaceElementTables.h"

namespace fem {

SurfaceElementType SurfaceElementType::LINE_N2E1;
SurfaceElementType SurfaceElementType::QUAD_N4E4;
SurfaceElementType SurfaceElementType::QUAD_N8E4;
SurfaceElementType SurfaceElementType::QUAD_N8E10;
SurfaceElementType SurfaceElementType::QUAD_N9E12;
SurfaceElementType SurfaceElementType::TRIANGLE_N3E3;
SurfaceElementType SurfaceElementType::TRIANGLE_N6E3;

SurfaceElementType* SurfaceElementType::surfaceElementTypeSet[MAX_TYPES] = {};
int SurfaceElementType::no_surfaceElementTypes = 0;

namespace {
using table::SurfaceElementTables;
using Rule = math::GaussIntegrator2D;

// What distinguishes one surface type from another.
struct Description {
  int no_nodes, no_edges, no_vertices;
  const char* name;
  int gaussType;  // -1: no rule
  const double* center;
  const double* nodeLocalCoordinates;
  int ORMEL_code;
  const int* ORMEL_nodes;
  int no_ORMEL_nodes;
  int FEMAP_topology;
  const int* FEMAP_nodes;
  int no_FEMAP_nodes;
  SurfaceElementType* firstOrder;
  SurfaceElementType* secondOrder;
};

void fill(SurfaceElementType& type, const Description& d) {
  type.id = SurfaceElementType::no_surfaceElementTypes;
  type.describe(d);
  type.no_vertices = d.no_vertices;
  if (d.gaussType >= 0) type.gaussIntegrator = std::make_unique<Rule>(static_cast<Rule::TYPE>(d.gaussType));
  SurfaceElementType::surfaceElementTypeSet[type.id] = &type;
  ++SurfaceElementType::no_surfaceElementTypes;
}

const double* const kQuadCenter = SurfaceElementTables::center_quadrilateral;
const double* const kTriangleCenter = SurfaceElementTables::center_triangle;
}  // namespace

void SurfaceElementType::setLINE_N2E1() {
  fill(LINE_N2E1, {2, 1, 2, "LINE_N2E1", -1, nullptr, nullptr, 102, nullptr, 0, 0, nullptr, 0,
                   &LINE_N2E1, nullptr});
}

void SurfaceElementType::setQUAD_N4E4() {
  fill(QUAD_N4E4, {4, 4, 4, "QUAD_N4E4", Rule::QUADRILATERAL, kQuadCenter,
                   SurfaceElementTables::node_local_coordinates_L_Q, 204,
                   SurfaceElementTables::ORMEL_nodes_L_Q, 4, 4, SurfaceElementTables::FEMAP_nodes_L_Q,
                   4, &QUAD_N4E4, &QUAD_N8E4});
}

void SurfaceElementType::setQUAD_N8E4() {
  fill(QUAD_N8E4, {8, 4, 4, "QUAD_N8E4", Rule::QUADRILATERAL, kQuadCenter,
                   SurfaceElementTables::node_local_coordinates_Q_Q, 208,
                   SurfaceElementTables::ORMEL_nodes_Q_Q, 8, 5, SurfaceElementTables::FEMAP_nodes_Q_Q,
                   8, &QUAD_N4E4, nullptr});
}

void SurfaceElementType::setQUAD_N8E10() {
  fill(QUAD_N8E10, {8, 10, 4, "QUAD_N8E10", Rule::QUADRILATERAL, kQuadCenter,
                    SurfaceElementTables::node_local_coordinates_Q_Q, 208,
                    SurfaceElementTables::ORMEL_nodes_Q_Q, 8, 5, SurfaceElementTables::FEMAP_nodes_Q_Q,
                    8, &QUAD_N4E4, nullptr});
}

void SurfaceElementType::setQUAD_N9E12() {
  fill(QUAD_N9E12, {9, 12, 4, "QUAD_N9E12", Rule::QUADRILATERAL, kQuadCenter,
                    SurfaceElementTables::node_local_coordinates_Q_Q2, 208,
                    SurfaceElementTables::ORMEL_nodes_Q_Q, 8, 5, SurfaceElementTables::FEMAP_nodes_Q_Q,
                    8, &QUAD_N4E4, nullptr});
}

void SurfaceElementType::setTRIANGLE_N3E3() {
  fill(TRIANGLE_N3E3, {3, 3, 3, "TRIANGLE_N3E3", Rule::TRIANGLE, kTriangleCenter,
                       SurfaceElementTables::node_local_coordinates_L_Triangle, 203,
                       SurfaceElementTables::ORMEL_nodes_L_T, 3, 2,
                       SurfaceElementTables::FEMAP_nodes_L_T, 3, &TRIANGLE_N3E3, &TRIANGLE_N6E3});
}

void SurfaceElementType::setTRIANGLE_N6E3() {
  fill(TRIANGLE_N6E3, {6, 3, 3, "TRIANGLE_N6E3", Rule::TRIANGLE, kTriangleCenter,
                       SurfaceElementTables::node_local_coordinates_Q_Triangle, 206,
                       SurfaceElementTables::ORMEL_nodes_Q_T, 6, 3,
                       SurfaceElementTables::FEMAP_nodes_Q_T, 7, &TRIANGLE_N3E3, nullptr});
}

void SurfaceElementType::initializeElementType() {
  static bool built = false;
  if (built) return;
  built = true;
  setLINE_N2E1();
  setQUAD_N4E4();
  setQUAD_N8E4();
  setQUAD_N8E10();
  setQUAD_N9E12();
  setTRIANGLE_N3E3();
  setTRIANGLE_N6E3();
}

}  // namespace fem
