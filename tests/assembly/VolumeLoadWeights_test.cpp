// The nodal shares of a uniform volume load, against integrals of the shape
// functions taken with a high-order collapsed Gauss-Legendre rule built here
// (independent of the element types' own rules) and against closed forms.
#include "assembly/VolumeLoadWeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "FreshConditions.h"
#include "GaussLegendre.h"
#include "MeshBuilders.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/VolumeLoadShareTable.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace {

using fem::VolumeElementType;
using testsupport::gaussLegendre01;
using testsupport::LineRule;

enum class Shape { Hexahedron, Prism, Tetrahedron, Pyramid };

// Sums f(xi, eta, zeta) * weight over the reference cell of the shape, the
// simplex-like cells through collapsed (Duffy) coordinates.
double integrateReference(Shape shape, const std::function<double(double, double, double)>& f) {
  const LineRule g = gaussLegendre01(12);
  double sum = 0.0;
  for (std::size_t i = 0; i < g.x.size(); ++i)
    for (std::size_t j = 0; j < g.x.size(); ++j)
      for (std::size_t k = 0; k < g.x.size(); ++k) {
        const double a = g.x[i], b = g.x[j], c = g.x[k], w = g.w[i] * g.w[j] * g.w[k];
        switch (shape) {
          case Shape::Hexahedron: sum += 8.0 * w * f(2 * a - 1, 2 * b - 1, 2 * c - 1); break;
          case Shape::Prism: sum += 2.0 * w * (1 - a) * f(a, b * (1 - a), 2 * c - 1); break;
          case Shape::Tetrahedron:
            sum += w * (1 - a) * (1 - a) * (1 - b) * f(a, b * (1 - a), c * (1 - a) * (1 - b));
            break;
          case Shape::Pyramid:
            sum += 4.0 * w * (1 - c) * (1 - c) * f((1 - c) * (2 * a - 1), (1 - c) * (2 * b - 1), c);
            break;
        }
      }
  return sum;
}

struct Case {
  const VolumeElementType* type;
  Shape shape;
};

std::vector<Case> allTypes() {
  VolumeElementType::initializeElementType();
  using V = VolumeElementType;
  return {{&V::HEXA_N8E12, Shape::Hexahedron},  {&V::HEXA_N20E12, Shape::Hexahedron},
          {&V::HEXA_N20E36, Shape::Hexahedron}, {&V::HEXA_N27E54, Shape::Hexahedron},
          {&V::PRISM_N6E9, Shape::Prism},       {&V::PRISM_N15E9, Shape::Prism},
          {&V::TETRA_N4E6, Shape::Tetrahedron}, {&V::TETRA_N10E6, Shape::Tetrahedron},
          {&V::PYRAMID_N5E8, Shape::Pyramid},   {&V::PYRAMID_N13E8, Shape::Pyramid}};
}

// An element of the type whose nodes are the image of its local node
// coordinates under x = map(xi).
struct TestElement {
  std::vector<fem::Node> nodes;
  fem::VolumeElement element;
  TestElement(const VolumeElementType& type, const std::function<void(const double*, double*)>& map) {
    nodes.reserve(static_cast<std::size_t>(type.no_nodes));
    for (int i = 0; i < type.no_nodes; ++i) {
      double x[3];
      map(type.nodeLocalCoordinates + 3 * i, x);
      nodes.emplace_back(i + 1, x);
    }
    element.elementType = const_cast<VolumeElementType*>(&type);
    for (fem::Node& node : nodes) element.nodes.push_back(&node);
  }
};

// A sheared, stretched and moved image of the reference cell.
void affine(const double* p, double* x) {
  x[0] = 0.3 + 1.7 * p[0] + 0.4 * p[1] - 0.2 * p[2];
  x[1] = -1.0 + 0.9 * p[1] + 0.3 * p[2];
  x[2] = 2.0 + 0.1 * p[0] + 1.2 * p[2];
}

TEST(VolumeLoadWeights, SumToOneAndMatchTheShapeIntegralsOnAffineCells) {
  for (const Case& c : allTypes()) {
    SCOPED_TRACE(c.type->name);
    TestElement t(*c.type, affine);
    const std::vector<double> w = matrix::volumeLoadWeights(t.element);
    const int n = c.type->no_nodes;
    ASSERT_EQ(static_cast<int>(w.size()), n);
    double sum = 0.0;
    for (double v : w) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-13);
    // With a constant Jacobian the shares are those of the reference cell.
    const double volume = integrateReference(c.shape, [](double, double, double) { return 1.0; });
    for (int i = 0; i < n; ++i) {
      const double integral = integrateReference(c.shape, [&](double xi, double eta, double zeta) {
        double N[27];
        c.type->shapeFunctions(xi, eta, zeta, N);
        return N[i];
      });
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], integral / volume, 1e-12) << "node " << i + 1;
    }
  }
}

// Closed forms: the 20-node brick puts -1/8 on each corner and 1/6 on each
// edge node; the 27-node brick is the tensor product of Simpson's
// (1/6, 2/3, 1/6); the 10-node tetrahedron puts -1/20 on corners, 1/5 on edges.
TEST(VolumeLoadWeights, KnownConsistentShares) {
  VolumeElementType::initializeElementType();
  auto identity = [](const double* p, double* x) { x[0] = p[0], x[1] = p[1], x[2] = p[2]; };
  for (const VolumeElementType* type : {&VolumeElementType::HEXA_N20E12, &VolumeElementType::HEXA_N20E36}) {
    TestElement t(*type, identity);
    const std::vector<double> w = matrix::volumeLoadWeights(t.element);
    for (int i = 0; i < 20; ++i)
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], i < 8 ? -1.0 / 8 : 1.0 / 6, 1e-14);
  }
  {
    TestElement t(VolumeElementType::HEXA_N27E54, identity);
    const std::vector<double> w = matrix::volumeLoadWeights(t.element);
    const double simpson[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6};
    for (int i = 0; i < 27; ++i) {
      const double* p = VolumeElementType::HEXA_N27E54.nodeLocalCoordinates + 3 * i;
      const double expected = simpson[static_cast<int>(p[0]) + 1] * simpson[static_cast<int>(p[1]) + 1] *
                              simpson[static_cast<int>(p[2]) + 1];
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], expected, 1e-14) << "node " << i + 1;
    }
  }
  {
    TestElement t(VolumeElementType::TETRA_N10E6, affine);
    const std::vector<double> w = matrix::volumeLoadWeights(t.element);
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], i < 4 ? -1.0 / 20 : 1.0 / 5, 1e-14);
  }
}

// A tapered brick (straight edges, mid nodes at the middles): the Jacobian
// varies, so the shares move off the cube's values, for the 8-node brick as
// much as for the 20-node one (equal eighths are consistent only on
// parallelepipeds). Reference: the same integral with the Jacobian taken by
// central differences of the mapping, which is trilinear.
TEST(VolumeLoadWeights, FollowTheJacobianOfADistortedBrick) {
  VolumeElementType::initializeElementType();
  auto taper = [](const double* p, double* x) {
    const double s = 1.0 + 0.6 * p[2];  // wider at the top
    x[0] = s * p[0] + 0.2 * p[1];
    x[1] = s * p[1];
    x[2] = 0.8 * p[2] + 0.1 * p[0] * p[1];
  };
  auto detJ = [&](double xi, double eta, double zeta) {
    const double h = 1e-5;
    double J[3][3];
    for (int r = 0; r < 3; ++r) {
      double plus[3] = {xi, eta, zeta}, minus[3] = {xi, eta, zeta};
      plus[r] += h;
      minus[r] -= h;
      double xp[3], xm[3];
      taper(plus, xp);
      taper(minus, xm);
      for (int k = 0; k < 3; ++k) J[r][k] = (xp[k] - xm[k]) / (2 * h);
    }
    return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
           J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
  };
  const double volume = integrateReference(Shape::Hexahedron, detJ);
  for (const VolumeElementType* type : {&VolumeElementType::HEXA_N8E12, &VolumeElementType::HEXA_N20E12}) {
    SCOPED_TRACE(type->name);
    TestElement t(*type, taper);
    const std::vector<double> w = matrix::volumeLoadWeights(t.element);
    const int n = type->no_nodes;
    for (int i = 0; i < n; ++i) {
      const double integral = integrateReference(Shape::Hexahedron, [&](double xi, double eta, double zeta) {
        double N[20];
        type->shapeFunctions(xi, eta, zeta, N);
        return N[i] * detJ(xi, eta, zeta);
      });
      EXPECT_NEAR(w[static_cast<std::size_t>(i)], integral / volume, 1e-9) << "node " << i + 1;
    }
    const double cube = n == 8 ? 1.0 / 8 : -1.0 / 8;
    EXPECT_GT(std::fabs(w[0] - cube), 1e-3);  // the distortion matters
  }
}

TEST(VolumeLoadWeights, IncompleteQuadraticElementFallsBackToEqualShares) {
  VolumeElementType::initializeElementType();
  TestElement t(VolumeElementType::TETRA_N10E6, affine);
  t.element.nodes[6] = nullptr;
  const std::vector<double> w = matrix::volumeLoadWeights(t.element);
  ASSERT_EQ(w.size(), 10u);
  for (double v : w) EXPECT_DOUBLE_EQ(v, 0.1);
  EXPECT_TRUE(matrix::volumeLoadWeights(fem::VolumeElement()).empty());
}

// The mesh keeps the shares of its elements once integrated: each mesh gets
// its own, bit for bit those of the element alone; an element of another
// mesh, or one whose type (and so its rule) changed since, is integrated
// again rather than read from a table made for something else.
TEST(VolumeLoadWeights, MeshTableGivesEachMeshAndTypeItsOwnShares) {
  VolumeElementType::initializeElementType();
  auto taper = [](const double* p, double* x) {
    const double s = 1.0 + 0.6 * p[2];
    x[0] = s * p[0] + 0.2 * p[1];
    x[1] = s * p[1];
    x[2] = 0.8 * p[2] + 0.1 * p[0] * p[1];
  };
  TestElement tapered(VolumeElementType::HEXA_N20E12, taper), sheared(VolumeElementType::HEXA_N20E12, affine);
  TestElement tetra(VolumeElementType::TETRA_N10E6, affine), brick(VolumeElementType::HEXA_N8E12, taper);
  fem::Mesh first, second;
  first.setElementSet(std::make_unique<fem::ElementSet>(0, 0));
  first.elementSet->volumeElements = {tapered.element, tetra.element};
  second.setElementSet(std::make_unique<fem::ElementSet>(0, 0));
  second.elementSet->volumeElements = {sheared.element, brick.element};

  const auto sharesOf = [](fem::Mesh* mesh, const fem::VolumeElement& element) {
    double w[27];
    const int n = matrix::volumeLoadWeights(mesh, element, w);
    return std::vector<double>(w, w + n);
  };
  for (fem::Mesh* mesh : {&first, &second, &first})
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
      EXPECT_EQ(sharesOf(mesh, element), matrix::volumeLoadWeights(element));
  ASSERT_TRUE(first.holdsDerivedData<fem::VolumeLoadShareTable>() &&
              second.holdsDerivedData<fem::VolumeLoadShareTable>());
  const auto keptTable = [](fem::Mesh& mesh) {
    return mesh.derivedData<fem::VolumeLoadShareTable>([] { return std::shared_ptr<fem::VolumeLoadShareTable>(); });
  };
  const std::shared_ptr<fem::VolumeLoadShareTable> kept = keptTable(first);

  // The two 20-node bricks differ: a lookup in the wrong table would show.
  const fem::VolumeElement& firstBrick = first.elementSet->volumeElements[0];
  ASSERT_NE(matrix::volumeLoadWeights(firstBrick), matrix::volumeLoadWeights(second.elementSet->volumeElements[0]));
  EXPECT_EQ(sharesOf(&second, firstBrick), matrix::volumeLoadWeights(firstBrick));
  EXPECT_EQ(sharesOf(nullptr, firstBrick), matrix::volumeLoadWeights(firstBrick));

  // The 10-node tetrahedron read as a 4-node one: other nodes, other rule.
  fem::VolumeElement& changed = first.elementSet->volumeElements[1];
  changed.elementType = &VolumeElementType::TETRA_N4E6;
  const std::vector<double> linear = sharesOf(&first, changed);
  ASSERT_EQ(linear.size(), 4u);
  for (double v : linear) EXPECT_NEAR(v, 0.25, 1e-14);
  EXPECT_EQ(keptTable(first), kept);  // the rest of the table stays
}

// The shares of a walk over a mesh are those each element integrates alone,
// elements of another mesh included; the mesh's table is made at the first
// element the walk asks for, not before.
TEST(VolumeLoadWeights, AWalkOverAMeshGivesEveryElementItsOwnShares) {
  VolumeElementType::initializeElementType();
  TestElement brick(VolumeElementType::HEXA_N8E12, affine), quadratic(VolumeElementType::HEXA_N20E12, affine);
  TestElement tetra(VolumeElementType::TETRA_N10E6, affine), apart(VolumeElementType::HEXA_N8E12, affine);
  fem::Mesh mesh;
  mesh.setElementSet(std::make_unique<fem::ElementSet>(0, 0));
  mesh.elementSet->volumeElements = {brick.element, quadratic.element, tetra.element};

  matrix::MeshVolumeLoadWeights weights(&mesh);
  EXPECT_FALSE(mesh.holdsDerivedData<fem::VolumeLoadShareTable>());
  double w[27];
  for (int pass = 0; pass < 2; ++pass) {
    for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
      const int n = weights(element, w);
      EXPECT_EQ(std::vector<double>(w, w + n), matrix::volumeLoadWeights(element));
    }
    EXPECT_TRUE(mesh.holdsDerivedData<fem::VolumeLoadShareTable>());
    const int n = weights(apart.element, w);
    EXPECT_EQ(std::vector<double>(w, w + n), matrix::volumeLoadWeights(apart.element));
  }
  matrix::MeshVolumeLoadWeights withoutMesh(nullptr);
  const int n = withoutMesh(brick.element, w);
  EXPECT_EQ(std::vector<double>(w, w + n), matrix::volumeLoadWeights(brick.element));
}

class PreparedMeshShares : public testsupport::FreshConditions {};

// Preparing the mesh again drops the shares kept for it: a node moved in
// between gives the shares of the moved geometry.
TEST_F(PreparedMeshShares, DefineMeshDropsTheKeptShares) {
  meshbuilders::Box box;
  box.nx = box.ny = box.nz = 1;
  auto mesh = meshbuilders::buildBox(box);
  mesh->defineMesh();
  const fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
  double w[27];
  ASSERT_EQ(matrix::volumeLoadWeights(mesh.get(), element, w), 8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(w[i], 0.125, 1e-15);
  ASSERT_TRUE(mesh->holdsDerivedData<fem::VolumeLoadShareTable>());

  fem::Node& corner = *element.nodes[6];
  corner.x += 0.5;
  corner.y += 0.5;
  corner.z += 0.5;
  mesh->defineMesh();
  EXPECT_FALSE(mesh->holdsDerivedData<fem::VolumeLoadShareTable>());
  ASSERT_EQ(matrix::volumeLoadWeights(mesh.get(), element, w), 8);
  EXPECT_EQ(std::vector<double>(w, w + 8), matrix::volumeLoadWeights(element));
  EXPECT_GT(w[6], 0.125 + 1e-3);  // the pulled corner carries more
}

}  // namespace
