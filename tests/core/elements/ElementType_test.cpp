// The element-type catalogue: registration, partners, and the geometry of
// its face, edge and file node-order tables checked against the node
// coordinates.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/ElementType.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/SurfaceElementTables.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementTables.h"
#include "core/elements/VolumeElementType.h"

using fem::ElementType;
using fem::SurfaceElementType;
using fem::VolumeElementType;

namespace {

using Vec = std::array<double, 3>;
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec mid(const Vec& a, const Vec& b) { return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}; }

// Local coordinates of 1-based node `k` of a type (surface types get zeta 0).
Vec node(const ElementType& type, int k, int dim = 3) {
  Vec p{0, 0, 0};
  for (int r = 0; r < dim; ++r) p[r] = type.nodeLocalCoordinates[dim * (k - 1) + r];
  return p;
}

void expectSamePoint(const Vec& a, const Vec& b, const std::string& what) {
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(a[r], b[r], 1e-15) << what;
}

const VolumeElementType* const kVolumeOrder[10] = {
    &VolumeElementType::HEXA_N8E12, &VolumeElementType::HEXA_N20E12, &VolumeElementType::HEXA_N20E36,
    &VolumeElementType::HEXA_N27E54, &VolumeElementType::PRISM_N6E9, &VolumeElementType::PRISM_N15E9,
    &VolumeElementType::TETRA_N4E6, &VolumeElementType::TETRA_N10E6, &VolumeElementType::PYRAMID_N5E8,
    &VolumeElementType::PYRAMID_N13E8};
const SurfaceElementType* const kSurfaceOrder[7] = {
    &SurfaceElementType::LINE_N2E1, &SurfaceElementType::QUAD_N4E4, &SurfaceElementType::QUAD_N8E4,
    &SurfaceElementType::QUAD_N8E10, &SurfaceElementType::QUAD_N9E12, &SurfaceElementType::TRIANGLE_N3E3,
    &SurfaceElementType::TRIANGLE_N6E3};

// Entries in a face list: corners, mid nodes on second-order types, and the
// face centre on the 27-node hexahedron.
int faceListLength(const VolumeElementType& type, int corners) {
  const bool quadratic = type.firstOrderElementType != &type;
  return corners * (quadratic ? 2 : 1) + (&type == &VolumeElementType::HEXA_N27E54 ? 1 : 0);
}

class ElementTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { ElementType::initializeElementType(); }
};

}  // namespace

TEST_F(ElementTypeTest, CataloguesHoldTheTypesInRegistrationOrderOnce) {
  ElementType::initializeElementType();  // a second call changes nothing
  ASSERT_EQ(VolumeElementType::no_volumeElementTypes, 10);
  ASSERT_EQ(SurfaceElementType::no_surfaceElementTypes, 7);
  const char* volumeNames[10] = {"HEXA_N8E12", "HEXA_N20E12", "HEXA_N20E36", "HEXA_N27E54", "PRISM_N6E9",
                                 "PRISM_N15E9", "TETRA_N4E6", "TETRA_N10E6", "PYRAMID_N5E8", "PYRAMID_N13E8"};
  const int volumeCounts[10][3] = {{8, 12, 6}, {20, 12, 6}, {20, 36, 6}, {27, 54, 6}, {6, 9, 5},
                                   {15, 9, 5}, {4, 6, 4},   {10, 6, 4},  {5, 8, 5},   {13, 8, 5}};
  const int volumeCodes[10][2] = {{308, 8}, {320, 12}, {320, 12}, {320, 12}, {306, 7},
                                  {315, 11}, {304, 6}, {310, 10}, {306, 7}, {315, 11}};
  const int volumeRulePoints[10] = {27, 27, 27, 27, 21, 21, 4, 4, 27, 27};
  for (int id = 0; id < 10; ++id) {
    const VolumeElementType* t = VolumeElementType::volumeElementTypeSet[id];
    ASSERT_EQ(t, kVolumeOrder[id]);
    EXPECT_EQ(t->id, id);
    EXPECT_STREQ(t->name, volumeNames[id]);
    EXPECT_EQ(t->no_nodes, volumeCounts[id][0]);
    EXPECT_EQ(t->no_edges, volumeCounts[id][1]);
    EXPECT_EQ(t->no_surfaces, volumeCounts[id][2]);
    EXPECT_EQ(t->ORMEL_code, volumeCodes[id][0]);
    EXPECT_EQ(t->FEMAP_topology, volumeCodes[id][1]);
    ASSERT_NE(t->gaussIntegrator, nullptr);
    EXPECT_EQ(t->gaussIntegrator->no_points, volumeRulePoints[id]) << t->name;
    ASSERT_NE(t->shapeFunctions, nullptr);
    ASSERT_NE(t->localGradients, nullptr);
  }
  const char* surfaceNames[7] = {"LINE_N2E1", "QUAD_N4E4", "QUAD_N8E4", "QUAD_N8E10", "QUAD_N9E12",
                                 "TRIANGLE_N3E3", "TRIANGLE_N6E3"};
  const int surfaceCounts[7][3] = {{2, 1, 2}, {4, 4, 4}, {8, 4, 4}, {8, 10, 4}, {9, 12, 4}, {3, 3, 3}, {6, 3, 3}};
  const int surfaceCodes[7][2] = {{102, 0}, {204, 4}, {208, 5}, {208, 5}, {208, 5}, {203, 2}, {206, 3}};
  const int surfaceRulePoints[7] = {0, 9, 9, 9, 9, 7, 7};
  for (int id = 0; id < 7; ++id) {
    const SurfaceElementType* t = SurfaceElementType::surfaceElementTypeSet[id];
    ASSERT_EQ(t, kSurfaceOrder[id]);
    EXPECT_EQ(t->id, id);
    EXPECT_STREQ(t->name, surfaceNames[id]);
    EXPECT_EQ(t->no_nodes, surfaceCounts[id][0]);
    EXPECT_EQ(t->no_edges, surfaceCounts[id][1]);
    EXPECT_EQ(t->no_vertices, surfaceCounts[id][2]);
    EXPECT_EQ(t->ORMEL_code, surfaceCodes[id][0]);
    EXPECT_EQ(t->FEMAP_topology, surfaceCodes[id][1]);
    EXPECT_EQ(t->gaussIntegrator ? t->gaussIntegrator->no_points : 0, surfaceRulePoints[id]) << t->name;
    EXPECT_EQ(t->shapeFunctions, nullptr);
  }
  // Each type owns its own rule object.
  EXPECT_NE(VolumeElementType::HEXA_N8E12.gaussIntegrator.get(), VolumeElementType::HEXA_N20E12.gaussIntegrator.get());
}

TEST_F(ElementTypeTest, FirstAndSecondOrderPartners) {
  using V = VolumeElementType;
  using S = SurfaceElementType;
  const std::vector<std::tuple<ElementType*, ElementType*, ElementType*>> partners = {
      {&V::HEXA_N8E12, &V::HEXA_N8E12, &V::HEXA_N20E12},   {&V::HEXA_N20E12, &V::HEXA_N8E12, &V::HEXA_N20E12},
      {&V::HEXA_N20E36, &V::HEXA_N8E12, nullptr},          {&V::HEXA_N27E54, &V::HEXA_N8E12, nullptr},
      {&V::PRISM_N6E9, &V::PRISM_N6E9, &V::PRISM_N15E9},   {&V::PRISM_N15E9, &V::PRISM_N6E9, nullptr},
      {&V::TETRA_N4E6, &V::TETRA_N4E6, &V::TETRA_N10E6},   {&V::TETRA_N10E6, &V::TETRA_N4E6, nullptr},
      {&V::PYRAMID_N5E8, &V::PYRAMID_N5E8, &V::PYRAMID_N13E8}, {&V::PYRAMID_N13E8, &V::PYRAMID_N5E8, nullptr},
      {&S::LINE_N2E1, &S::LINE_N2E1, nullptr},             {&S::QUAD_N4E4, &S::QUAD_N4E4, &S::QUAD_N8E4},
      {&S::QUAD_N8E4, &S::QUAD_N4E4, nullptr},             {&S::QUAD_N8E10, &S::QUAD_N4E4, nullptr},
      {&S::QUAD_N9E12, &S::QUAD_N4E4, nullptr},            {&S::TRIANGLE_N3E3, &S::TRIANGLE_N3E3, &S::TRIANGLE_N6E3},
      {&S::TRIANGLE_N6E3, &S::TRIANGLE_N3E3, nullptr}};
  for (const auto& [type, first, second] : partners) {
    EXPECT_EQ(type->getFirstOrderElementType(), first) << type->name;
    EXPECT_EQ(type->getSecondOrderElementType(), second) << type->name;
  }
}

// Every face: corners of the outward list turn counter-clockwise seen from
// outside, all its nodes lie in the face plane, its mid nodes sit at the
// midpoints of the face's own corner pairs, and the inward list is the same
// face with the corners reversed after the first. Together the outward faces
// form a closed surface: each corner edge is run once in each direction.
TEST_F(ElementTypeTest, FaceTablesGiveOutwardNormalsAndMidSideNodes) {
  for (const VolumeElementType* type : kVolumeOrder) {
    SCOPED_TRACE(type->name);
    const Vec centre{type->center[0], type->center[1], type->center[2]};
    std::map<std::pair<int, int>, int> directedEdges;
    for (int f = 0; f < type->no_surfaces; ++f) {
      SCOPED_TRACE("face " + std::to_string(f + 1));
      const SurfaceElementType* faceType = type->surfaceElementTypes[f];
      const int corners = faceType->no_vertices;
      const int length = faceListLength(*type, corners);
      EXPECT_GE(length, faceType->no_nodes);
      const std::uint16_t* out = type->outwardSurfaceNodes[f];
      const std::uint16_t* in = type->inwardSurfaceNodes[f];

      // Newell normal of the corner polygon and the face centroid.
      Vec normal{0, 0, 0}, faceCentre{0, 0, 0};
      for (int k = 0; k < corners; ++k) {
        const Vec a = node(*type, out[k]), b = node(*type, out[(k + 1) % corners]);
        const Vec c = cross(a, b);
        for (int r = 0; r < 3; ++r) normal[r] += c[r], faceCentre[r] += a[r] / corners;
        ++directedEdges[{out[k], out[(k + 1) % corners]}];
      }
      EXPECT_GT(dot(normal, sub(faceCentre, centre)), 0.1);
      for (int k = 0; k < length; ++k)
        EXPECT_NEAR(dot(normal, sub(node(*type, out[k]), faceCentre)), 0.0, 1e-14) << "node " << out[k];

      // Mid nodes: quadrilateral 1-2, 4-3, 1-4, 2-3; triangle 1-2, 2-3, 3-1.
      const int quadPairs[4][2] = {{0, 1}, {3, 2}, {0, 3}, {1, 2}};
      const int triPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
      for (const std::uint16_t* list : {out, in}) {
        for (int m = 0; m < length - corners && m < corners; ++m) {
          const int* pair = corners == 4 ? quadPairs[m] : triPairs[m];
          expectSamePoint(node(*type, list[corners + m]),
                          mid(node(*type, list[pair[0]]), node(*type, list[pair[1]])),
                          "mid node " + std::to_string(list[corners + m]));
        }
        if (length == 2 * corners + 1) expectSamePoint(node(*type, list[length - 1]), faceCentre, "face centre");
      }
      EXPECT_EQ(in[0], out[0]);
      for (int k = 1; k < corners; ++k) EXPECT_EQ(in[k], out[corners - k]);
      std::vector<int> outSet(out, out + length), inSet(in, in + length);
      std::sort(outSet.begin(), outSet.end());
      std::sort(inSet.begin(), inSet.end());
      EXPECT_EQ(outSet, inSet);
    }
    for (const auto& [edge, count] : directedEdges) {
      EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
      EXPECT_EQ(directedEdges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
  }
}

TEST_F(ElementTypeTest, FaceTypesFollowTheFaceShapes) {
  using V = VolumeElementType;
  using S = SurfaceElementType;
  const std::vector<std::pair<const V*, std::vector<const S*>>> expected = {
      {&V::HEXA_N8E12, std::vector<const S*>(6, &S::QUAD_N4E4)},
      {&V::HEXA_N20E12, std::vector<const S*>(6, &S::QUAD_N4E4)},
      {&V::HEXA_N20E36, std::vector<const S*>(6, &S::QUAD_N8E4)},
      {&V::HEXA_N27E54, std::vector<const S*>(6, &S::QUAD_N8E10)},
      {&V::PRISM_N6E9, {&S::TRIANGLE_N3E3, &S::TRIANGLE_N3E3, &S::QUAD_N4E4, &S::QUAD_N4E4, &S::QUAD_N4E4}},
      {&V::PRISM_N15E9, {&S::TRIANGLE_N6E3, &S::TRIANGLE_N6E3, &S::QUAD_N8E4, &S::QUAD_N8E4, &S::QUAD_N8E4}},
      {&V::TETRA_N4E6, std::vector<const S*>(4, &S::TRIANGLE_N3E3)},
      {&V::TETRA_N10E6, std::vector<const S*>(4, &S::TRIANGLE_N6E3)},
      {&V::PYRAMID_N5E8, {&S::QUAD_N4E4, &S::TRIANGLE_N3E3, &S::TRIANGLE_N3E3, &S::TRIANGLE_N3E3, &S::TRIANGLE_N3E3}},
      {&V::PYRAMID_N13E8, {&S::QUAD_N8E4, &S::TRIANGLE_N6E3, &S::TRIANGLE_N6E3, &S::TRIANGLE_N6E3, &S::TRIANGLE_N6E3}}};
  for (const auto& [type, faces] : expected) {
    ASSERT_EQ(type->no_surfaces, static_cast<int>(faces.size()));
    for (int f = 0; f < type->no_surfaces; ++f) EXPECT_EQ(type->surfaceElementTypes[f], faces[f]) << type->name << " " << f;
  }
}

// The edge tables list exactly the corner edges that the faces run along, and
// each mid node lies at its edge's midpoint in the second-order partner.
TEST_F(ElementTypeTest, EdgeTablesNameTheMidpointsOfTheEdges) {
  using V = VolumeElementType;
  using S = SurfaceElementType;
  using VT = table::VolumeElementTables;
  using ST = table::SurfaceElementTables;
  struct Case {
    const ElementType* type;
    int dim, count;
    const std::int32_t (*edges)[2];
    const std::uint16_t* midNodes;
  };
  const Case cases[] = {
      {&V::HEXA_N8E12, 3, 12, VT::edge_nodes_of_LH, VT::mid_node_of_LH},
      {&V::PRISM_N6E9, 3, 9, VT::edge_nodes_of_L_Prism, VT::mid_node_of_L_Prism},
      {&V::TETRA_N4E6, 3, 6, VT::edge_nodes_of_L_Tetra, VT::mid_node_of_L_Tetra},
      {&V::PYRAMID_N5E8, 3, 8, VT::edge_nodes_of_L_Pyramid, VT::mid_node_of_L_Pyramid},
      {&S::QUAD_N4E4, 2, 4, ST::edge_nodes_of_LQ, ST::mid_node_of_LQ},
      {&S::TRIANGLE_N3E3, 2, 3, ST::edge_nodes_of_LT, ST::mid_node_of_L_Triangle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->name);
    const ElementType* partner = c.type->secondOrderElementType;
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(c.count, c.type->no_edges);
    std::set<std::pair<int, int>> tableEdges, faceEdges;
    for (int e = 0; e < c.count; ++e) {
      const int a = c.edges[e][0], b = c.edges[e][1];
      tableEdges.insert({std::min(a, b), std::max(a, b)});
      expectSamePoint(node(*partner, c.midNodes[e], c.dim), mid(node(*c.type, a, c.dim), node(*c.type, b, c.dim)),
                      "edge " + std::to_string(a) + "-" + std::to_string(b));
    }
    EXPECT_EQ(static_cast<int>(tableEdges.size()), c.count);
    if (c.dim == 3) {
      const auto* v = static_cast<const V*>(c.type);
      for (int f = 0; f < v->no_surfaces; ++f) {
        const int corners = v->surfaceElementTypes[f]->no_vertices;
        for (int k = 0; k < corners; ++k) {
          const int a = v->outwardSurfaceNodes[f][k], b = v->outwardSurfaceNodes[f][(k + 1) % corners];
          faceEdges.insert({std::min(a, b), std::max(a, b)});
        }
      }
      EXPECT_EQ(tableEdges, faceEdges);
    }
  }
}

namespace {

// Layout of a format's node list, from the format's own conventions: corner
// positions, then (mid position, end position, end position) triples.
struct Layout {
  std::vector<int> corners;
  std::vector<std::array<int, 3>> mids;
  int cornerShape;  // 0 hexahedron, 1 prism, 2 tetrahedron, 3 quadrilateral, 4 triangle
};

// ORMEL: around the bottom face alternating corner and mid node, the vertical
// mid nodes, then around the top face.
Layout ormelLayout(int bottomCorners, bool top, bool quadratic, int shape) {
  Layout l;
  l.cornerShape = shape;
  const int step = quadratic ? 2 : 1;
  const int bottomLength = bottomCorners * step;
  for (int k = 0; k < bottomCorners; ++k) l.corners.push_back(k * step);
  if (quadratic)
    for (int k = 0; k < bottomCorners; ++k) l.mids.push_back({2 * k + 1, 2 * k, (2 * k + 2) % bottomLength});
  if (!top) return l;
  const int verticals = quadratic ? bottomCorners : 0;
  const int topStart = bottomLength + verticals;
  for (int k = 0; k < bottomCorners; ++k) l.corners.push_back(topStart + k * step);
  for (int k = 0; k < verticals; ++k) l.mids.push_back({bottomLength + k, 2 * k, topStart + 2 * k});
  if (quadratic)
    for (int k = 0; k < bottomCorners; ++k)
      l.mids.push_back({topStart + 2 * k + 1, topStart + 2 * k, topStart + (2 * k + 2) % bottomLength});
  return l;
}

// FEMAP neutral slots: a brick has corners 0-7, mid nodes 8-11 of the bottom
// edges, 12-15 of the vertical edges and 16-19 of the top edges; a wedge and
// a tetrahedron leave slot 3 (and 7) empty and follow the same pattern.
Layout femapLayout(int bottomCorners, int topCorners, bool quadratic, int shape) {
  Layout l;
  l.cornerShape = shape;
  for (int k = 0; k < bottomCorners; ++k) l.corners.push_back(k);
  for (int k = 0; k < topCorners; ++k) l.corners.push_back(4 + k);
  if (!quadratic) return l;
  for (int k = 0; k < bottomCorners; ++k) l.mids.push_back({8 + k, k, (k + 1) % bottomCorners});
  if (topCorners == 0) {
    if (shape == 3 || shape == 4)  // surfaces: mid nodes follow the corners
      for (int k = 0; k < bottomCorners; ++k) l.mids[k][0] = 4 + k;
    return l;
  }
  for (int k = 0; k < bottomCorners; ++k) l.mids.push_back({12 + k, k, topCorners == 1 ? 4 : 4 + k});
  if (topCorners > 1)
    for (int k = 0; k < bottomCorners; ++k) l.mids.push_back({16 + k, 4 + k, 4 + (k + 1) % bottomCorners});
  return l;
}

// Orientation of the corners in format order, read with the first-order
// shape functions of the format's shape: positive for a correctly oriented
// element (a pyramid is read as a prism with one collapsed edge).
double formatVolumeSign(const Layout& l, const std::vector<Vec>& at) {
  if (l.cornerShape >= 3) {
    const Vec a = sub(at[l.corners[1]], at[l.corners[0]]), b = sub(at[l.corners[2]], at[l.corners[0]]);
    return cross(a, b)[2];
  }
  const VolumeElementType* shape[3] = {&VolumeElementType::HEXA_N8E12, &VolumeElementType::PRISM_N6E9,
                                       &VolumeElementType::TETRA_N4E6};
  const VolumeElementType* t = shape[l.cornerShape];
  double X[27][3], dNdx[27][3];
  for (size_t k = 0; k < l.corners.size(); ++k)
    for (int r = 0; r < 3; ++r) X[k][r] = at[l.corners[k]][r];
  fem::ShapeFunctions work;
  return work.Jacobian_and_gradients(t, X, t->center[0], t->center[1], t->center[2], dNdx);
}

}  // namespace

// Reading a format's list into internal order and writing it back gives the
// same list; the tables put each node at the place the format's layout gives
// it (mid nodes at the midpoints of their edges) with positive orientation.
TEST_F(ElementTypeTest, FileNodeOrdersMapToTheInternalOrderAndBack) {
  using V = VolumeElementType;
  using S = SurfaceElementType;
  struct Case {
    const ElementType* type;
    int dim;
    Layout ormel, femap;
  };
  const Case cases[] = {
      {&V::HEXA_N8E12, 3, ormelLayout(4, true, false, 0), femapLayout(4, 4, false, 0)},
      {&V::HEXA_N20E12, 3, ormelLayout(4, true, true, 0), femapLayout(4, 4, true, 0)},
      {&V::HEXA_N20E36, 3, ormelLayout(4, true, true, 0), femapLayout(4, 4, true, 0)},
      {&V::HEXA_N27E54, 3, ormelLayout(4, true, true, 0), femapLayout(4, 4, true, 0)},
      {&V::PRISM_N6E9, 3, ormelLayout(3, true, false, 1), femapLayout(3, 3, false, 1)},
      {&V::PRISM_N15E9, 3, ormelLayout(3, true, true, 1), femapLayout(3, 3, true, 1)},
      {&V::TETRA_N4E6, 3, ormelLayout(3, false, false, 2), femapLayout(3, 1, false, 2)},
      {&V::TETRA_N10E6, 3, ormelLayout(3, false, true, 2), femapLayout(3, 1, true, 2)},
      {&V::PYRAMID_N5E8, 3, ormelLayout(3, true, false, 1), femapLayout(3, 3, false, 1)},
      {&V::PYRAMID_N13E8, 3, ormelLayout(3, true, true, 1), femapLayout(3, 3, true, 1)},
      {&S::QUAD_N4E4, 2, ormelLayout(4, false, false, 3), femapLayout(4, 0, false, 3)},
      {&S::QUAD_N8E4, 2, ormelLayout(4, false, true, 3), femapLayout(4, 0, true, 3)},
      {&S::QUAD_N8E10, 2, ormelLayout(4, false, true, 3), femapLayout(4, 0, true, 3)},
      {&S::QUAD_N9E12, 2, ormelLayout(4, false, true, 3), femapLayout(4, 0, true, 3)},
      {&S::TRIANGLE_N3E3, 2, ormelLayout(3, false, false, 4), femapLayout(3, 0, false, 4)},
      {&S::TRIANGLE_N6E3, 2, ormelLayout(3, false, true, 4), femapLayout(3, 0, true, 4)}};
  // The tetrahedron's ORMEL list ends with its single top corner.
  auto fixTetra = [](Layout l) {
    if (l.cornerShape != 2) return l;
    const int apex = l.mids.empty() ? 3 : 9;
    l.corners.push_back(apex);
    if (!l.mids.empty())
      for (int k = 0; k < 3; ++k) l.mids.push_back({6 + k, 2 * k, 9});
    return l;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->name);
    const int n = c.type->no_nodes;
    const bool pyramid = c.type == &V::PYRAMID_N5E8 || c.type == &V::PYRAMID_N13E8;
    const int represented = std::min(n, c.dim == 3 ? 20 : 8);
    for (int format = 0; format < 2; ++format) {
      SCOPED_TRACE(format == 0 ? "ORMEL" : "FEMAP");
      const int* table = format == 0 ? c.type->ORMEL_nodes : c.type->FEMAP_nodes;
      const int length = format == 0 ? c.type->no_ORMEL_nodes : c.type->no_FEMAP_nodes;
      const Layout layout = format == 0 ? fixTetra(c.ormel) : c.femap;
      ASSERT_NE(table, nullptr);

      // Internal ids 100 + i are written (gathered) and read back (scattered).
      std::vector<int> written(length, 0);
      for (int k = 0; k < length; ++k) written[k] = table[k] ? 100 + table[k] - 1 : 0;
      std::vector<int> read(n, -1);
      for (int k = 0; k < length; ++k)
        if (table[k]) read[table[k] - 1] = written[k];
      for (int i = 0; i < represented; ++i) EXPECT_EQ(read[i], 100 + i) << "internal node " << i + 1;
      for (int i = represented; i < n; ++i) EXPECT_EQ(read[i], -1);  // no position in the format
      if (!pyramid) {  // no node stands twice, so the file list comes back unchanged
        std::vector<int> rewritten(length, 0);
        for (int k = 0; k < length; ++k) rewritten[k] = table[k] ? read[table[k] - 1] : 0;
        EXPECT_EQ(rewritten, written);
      }

      // Geometry of the format's layout.
      std::vector<Vec> at(length, Vec{NAN, NAN, NAN});
      for (int k = 0; k < length; ++k)
        if (table[k]) at[k] = node(*c.type, table[k], c.dim);
      int used = static_cast<int>(layout.corners.size());
      for (const auto& m : layout.mids) {
        ASSERT_LT(m[0], length);
        expectSamePoint(at[m[0]], mid(at[m[1]], at[m[2]]), "position " + std::to_string(m[0]));
        ++used;
      }
      for (int k = 0; k < length; ++k) used -= table[k] == 0 ? 0 : 1;
      EXPECT_EQ(used, 0) << "every filled position is a corner or a mid node of the layout";
      EXPECT_GT(formatVolumeSign(layout, at), 0.0);
    }
  }
}
