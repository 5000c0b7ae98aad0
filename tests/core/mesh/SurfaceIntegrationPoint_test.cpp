/*
 * Checks the integration points computed on a surface element: their weights, positions, normals
 * and shape values. A small holder builds the nodes and the pointer array that the computation
 * takes, and the weights are then summed and compared with an area known from plain geometry. The
 * same output container is often passed again on purpose, since each call has to replace what it
 * held. Element types are initialized before each test, because the rules and node counts come
 * from them.
 */
#include "core/mesh/SurfaceIntegrationPoint.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Node.h"

using fem::Node;
using fem::SurfaceElementType;
using fem::SurfaceIntegrationPoint;

namespace {

// Owns the nodes and a pointer to each, in element order. The pointers lead into this object's own
// vector, so a copy would still point at the nodes of the Face it was copied from.
struct Face {
  std::vector<Node> nodes;
  std::vector<Node*> pointers;
  explicit Face(const std::vector<std::array<double, 3>>& xyz) {
    nodes.reserve(xyz.size());
    for (std::size_t i = 0; i < xyz.size(); ++i) nodes.emplace_back(int(i) + 1, xyz[i][0], xyz[i][1], xyz[i][2]);
    // Addresses are taken once the vector is complete; growing it past its capacity afterwards
    // would leave them dangling.
    for (Node& n : nodes) pointers.push_back(&n);
  }
};

// A point's weight already includes the area scale of the mapping, so the plain sum is the face's
// area.
double weightSum(const std::vector<SurfaceIntegrationPoint>& points) {
  double sum = 0.0;
  for (const auto& p : points) sum += p.weight;
  return sum;
}

class SurfacePoints : public testing::Test {
 protected:
  // Runs before each test, so the initialization has to bear being repeated within one process.
  void SetUp() override { fem::ElementType::initializeElementType(); }
};

}  // namespace

TEST_F(SurfacePoints, UnitSquareNormalsAndReferenceDirection) {
  // The corners run counter-clockwise seen from +z, which makes the normal +z when no reference
  // direction is given.
  Face square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  std::vector<SurfaceIntegrationPoint> points;
  ASSERT_TRUE(fem::compute_surface_integration_points(&SurfaceElementType::QUAD_N4E4, square.pointers.data(), points, nullptr));
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(weightSum(points), 1.0, 1e-14);
  for (const auto& p : points) {
    EXPECT_DOUBLE_EQ(p.normal[2], 1.0);
    EXPECT_EQ(p.normal[0], 0.0);
    // The position is the bilinear map of the local point onto the square.
    EXPECT_NEAR(p.position[0], 0.5 * (1 + p.xi), 1e-14);
    // Local coordinates run from -1 to 1: eta = -1 gives y = 0, eta = 0 gives 0.5 and eta = 1
    // gives 1.
    EXPECT_NEAR(p.position[1], 0.5 * (1 + p.eta), 1e-14);
  }
  // The face's own normal has a negative dot product with this direction, so it has to come back
  // reversed.
  const double down[3] = {0, 0, -1};
  ASSERT_TRUE(fem::compute_surface_integration_points(&SurfaceElementType::QUAD_N4E4, square.pointers.data(), points, down));
  for (const auto& p : points) EXPECT_DOUBLE_EQ(p.normal[2], -1.0);
}

// Planar faces in general position: the weights sum to the area, computed
// independently from the corners (shoelace over the fan of triangles).
TEST_F(SurfacePoints, PlanarFaceWeightsSumToItsArea) {
  // A plane through the origin spanned by two unit vectors u, v.
  const double s = 1.0 / std::sqrt(3.0);
  const double u[3] = {s, s, s};
  const double v[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
  // Since u and v are perpendicular unit vectors, areas in (a, b) carry over unchanged to space;
  // the offset (3, -1, 2) only moves the face.
  const auto at = [&](double a, double b) {
    return std::array<double, 3>{a * u[0] + b * v[0] + 3, a * u[1] + b * v[1] - 1, a * u[2] + b * v[2] + 2};
  };
  struct Case {
    const SurfaceElementType* type;
    std::vector<std::array<double, 2>> uv;
    double area;
  };
  // The four-node quadrilateral splits into triangles of area 3 and 1, so 4 in all. The eight-node
  // one lists its mid nodes by edges 1-2, 3-4, 4-1, 2-3, not going round; another order would bend
  // the mapping.
  const std::vector<Case> cases = {
      {&SurfaceElementType::TRIANGLE_N3E3, {{0, 0}, {2, 0}, {0, 2}}, 2.0},
      {&SurfaceElementType::QUAD_N4E4, {{0, 0}, {3, 0}, {2, 2}, {0, 1}}, 0.5 * (3 * 2 - 0) + 0.5 * (2 * 1 - 0)},
      // Second-order faces with straight sides: mid nodes halfway.
      {&SurfaceElementType::TRIANGLE_N6E3, {{0, 0}, {4, 0}, {0, 1}, {2, 0}, {2, .5}, {0, .5}}, 2.0},
      {&SurfaceElementType::QUAD_N8E4, {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {1, 0}, {1, 3}, {0, 1.5}, {2, 1.5}}, 6.0},
  };
  for (const Case& c : cases) {
    std::vector<std::array<double, 3>> xyz;
    for (const auto& p : c.uv) xyz.push_back(at(p[0], p[1]));
    Face face(xyz);
    std::vector<SurfaceIntegrationPoint> points;
    ASSERT_TRUE(fem::compute_surface_integration_points(c.type, face.pointers.data(), points, nullptr)) << c.type->name;
    EXPECT_NEAR(weightSum(points), c.area, 1e-12) << c.type->name;
    // u x v is the plane normal; every point has it up to sign.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Both vectors have length 1, so an absolute dot product of 1 means they are parallel. The
    // sign stays open because no reference direction is passed.
    for (const auto& p : points)
      EXPECT_NEAR(std::fabs(p.normal[0] * n[0] + p.normal[1] * n[1] + p.normal[2] * n[2]), 1.0, 1e-12);
  }
}

TEST_F(SurfacePoints, RefusalsDegenerateFacesAndShapeValues) {
  Face line({{0, 0, 0}, {1, 0, 0}});
  // Starts with three points, so that finding it empty shows the refusal cleared it.
  std::vector<SurfaceIntegrationPoint> points(3);
  EXPECT_FALSE(fem::compute_surface_integration_points(&SurfaceElementType::LINE_N2E1, line.pointers.data(), points, nullptr));
  EXPECT_TRUE(points.empty());
  points.resize(2);
  EXPECT_FALSE(fem::compute_surface_integration_points(&SurfaceElementType::QUAD_N4E4, nullptr, points, nullptr));
  EXPECT_TRUE(points.empty());
  EXPECT_FALSE(fem::compute_surface_integration_points(nullptr, line.pointers.data(), points, nullptr));
  // Only two node pointers stand behind this call, so the type has to be refused before eight
  // nodes are read.
  EXPECT_FALSE(fem::compute_surface_integration_points(&fem::VolumeElementType::HEXA_N8E12, line.pointers.data(), points, nullptr));

  // The edges (1, 1, 1) and (2, 2, 2) have a zero cross product. Such a face is accepted, with
  // zero weights and zero normals, not NaN from dividing by a zero length.
  Face collinear({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  ASSERT_TRUE(fem::compute_surface_integration_points(&SurfaceElementType::TRIANGLE_N3E3, collinear.pointers.data(), points, nullptr));
  ASSERT_FALSE(points.empty());
  for (const auto& p : points) {
    EXPECT_EQ(p.weight, 0.0);
    EXPECT_EQ(p.normal[0], 0.0);
    EXPECT_EQ(p.normal[1], 0.0);
    EXPECT_EQ(p.normal[2], 0.0);
  }

  Face six({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {.5, 0, 0}, {.5, .5, 0}, {0, .5, 0}});
  ASSERT_TRUE(fem::compute_surface_integration_points(&SurfaceElementType::TRIANGLE_N6E3, six.pointers.data(), points, nullptr));
  for (const auto& p : points) {
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) sum += p.shape_values[i];
    EXPECT_NEAR(sum, 1.0, 1e-14);
    // The array has room for nine nodes; the entries past the element's own six have to read as
    // zero.
    for (int i = 6; i < 9; ++i) EXPECT_EQ(p.shape_values[i], 0.0);
  }
}

// One held set of points serves face after face, larger and smaller ones in
// turn: each time it holds that face's rule, its area and no shape value of
// the face before; a refused face leaves it empty.
TEST_F(SurfacePoints, AHeldSetReusedFaceAfterFaceHoldsEachFaceAlone) {
  struct Case {
    const SurfaceElementType* type;
    std::vector<std::array<double, 3>> xyz;
    double area;
  };
  // A 2 x 3 rectangle and a right triangle of legs 2 and 4, mid nodes halfway.
  const std::vector<Case> cases = {
      {&SurfaceElementType::QUAD_N9E12,
       {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {1, 0, 0}, {1, 3, 0}, {0, 1.5, 0}, {2, 1.5, 0}, {1, 1.5, 0}},
       6.0},
      {&SurfaceElementType::TRIANGLE_N3E3, {{0, 0, 1}, {2, 0, 1}, {0, 4, 1}}, 4.0},
      {&SurfaceElementType::QUAD_N8E4,
       {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {1, 0, 0}, {1, 3, 0}, {0, 1.5, 0}, {2, 1.5, 0}},
       6.0},
      {&SurfaceElementType::TRIANGLE_N6E3, {{0, 0, 1}, {2, 0, 1}, {0, 4, 1}, {1, 0, 1}, {1, 2, 1}, {0, 2, 1}}, 4.0},
      {&SurfaceElementType::QUAD_N4E4, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, 6.0},
  };
  fem::SurfaceIntegrationPoints held;
  for (int round = 0; round < 2; ++round)
    for (std::size_t k = 0; k < cases.size(); ++k) {
      // The second round runs backwards. Node counts go 9, 3, 8, 6, 4 and then 4, 6, 8, 3, 9, so a
      // face follows both larger and smaller ones.
      const Case& c = cases[round == 0 ? k : cases.size() - 1 - k];
      Face face(c.xyz);
      ASSERT_TRUE(fem::compute_surface_integration_points(c.type, face.pointers.data(), held, nullptr)) << c.type->name;
      // A leftover point from a longer rule would show here, before it could distort the area.
      ASSERT_EQ(held.count, c.type->gaussIntegrator->no_points) << c.type->name;
      double area = 0.0;
      for (const SurfaceIntegrationPoint& p : held) {
        area += p.weight;
        double sum = 0.0;
        for (int i = 0; i < c.type->no_nodes; ++i) sum += p.shape_values[i];
        EXPECT_NEAR(sum, 1.0, 1e-14) << c.type->name;
        for (int i = c.type->no_nodes; i < 9; ++i) EXPECT_EQ(p.shape_values[i], 0.0) << c.type->name;
        EXPECT_DOUBLE_EQ(std::fabs(p.normal[2]), 1.0) << c.type->name;
      }
      EXPECT_NEAR(area, c.area, 1e-12) << c.type->name;
    }
  Face line({{0, 0, 0}, {1, 0, 0}});
  EXPECT_FALSE(fem::compute_surface_integration_points(&SurfaceElementType::LINE_N2E1, line.pointers.data(), held, nullptr));
  EXPECT_TRUE(held.empty());
}
