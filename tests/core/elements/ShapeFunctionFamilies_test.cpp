// Every shape-function family, volume (through the element types) and
// surface, against properties that any correct isoparametric family has.
#include <cmath>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/SurfaceElementTables.h"
#include "core/elements/SurfaceShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/elements/VolumeShapeFunctions.h"

namespace {

// Chooses the region interiorPoints samples. Cube, Square and the prism's zeta use [-1, 1];
// Triangle, Tetra and the prism's cross-section use coordinates from 0 with a sum of at most 1.
enum class Shape { Cube, Prism, Tetra, Pyramid, Square, Triangle };

// A family seen in three dimensions (surface families ignore zeta).
struct Family {
  std::string name;
  // Node count. The tests evaluate into buffers of 27 entries, so a family with more nodes needs
  // larger ones.
  int n;
  // Both the stride of coordinates and the number of directions in which gradients are compared
  // with differences.
  int dim;
  Shape shape;
  const double* coordinates;  // dim values per node
  std::function<void(const double* p, double* N)> values;
  // Fills three columns per node for surface families too, with zeros in the third, so the tests
  // can sum over r < 3 without asking for dim.
  std::function<void(const double* p, double (*dN)[3])> gradients;
  // A claim by whoever builds the family that products of two local coordinates are interpolated
  // exactly; the test of linear and quadratic fields holds the family to it.
  bool reproducesQuadratics;
};

// The two callables are captured by value, but coordinates still points at the type's own table,
// which has to stay in place while the Family is used.
Family volumeFamily(const fem::VolumeElementType& type, Shape shape, bool quadratic) {
  return {type.name, type.no_nodes, 3, shape, type.nodeLocalCoordinates,
          [f = type.shapeFunctions](const double* p, double* N) { f(p[0], p[1], p[2], N); },
          [g = type.localGradients](const double* p, double (*dN)[3]) { g(p[0], p[1], p[2], dN); },
          quadratic};
}

using SurfaceValues = void (*)(double, double, double*);
using SurfaceGradients = void (*)(double, double, double (*)[2]);
Family surfaceFamily(const char* name, int n, Shape shape, const double* coordinates,
                     SurfaceValues values, SurfaceGradients gradients, bool quadratic) {
  return {name, n, 2, shape, coordinates,
          [values](const double* p, double* N) { values(p[0], p[1], N); },
          [gradients, n](const double* p, double (*dN)[3]) {
            // The surface functions write two columns per node, so they go to a temporary first
            // and are then widened to the three-column layout.
            double d[27][2];
            gradients(p[0], p[1], d);
            // The commas join three assignments into one loop body, so all three run for each
            // node.
            for (int i = 0; i < n; ++i) dN[i][0] = d[i][0], dN[i][1] = d[i][1], dN[i][2] = 0;
          },
          quadratic};
}

std::vector<Family> allFamilies() {
  // Has to come before the types are read below, since volumeFamily takes their function pointers,
  // names and node tables at once.
  fem::VolumeElementType::initializeElementType();
  using V = fem::VolumeElementType;
  using S = fem::NodalShapeFunctionsOSurfaceElements;
  using G = fem::LocalGradientsNodalShapeFunctionsOfSurfaceElements;
  using T = table::SurfaceElementTables;
  return {
      volumeFamily(V::HEXA_N8E12, Shape::Cube, false),
      volumeFamily(V::HEXA_N20E12, Shape::Cube, true),
      volumeFamily(V::HEXA_N20E36, Shape::Cube, true),
      volumeFamily(V::HEXA_N27E54, Shape::Cube, true),
      volumeFamily(V::PRISM_N6E9, Shape::Prism, false),
      volumeFamily(V::PRISM_N15E9, Shape::Prism, true),
      volumeFamily(V::TETRA_N4E6, Shape::Tetra, false),
      volumeFamily(V::TETRA_N10E6, Shape::Tetra, true),
      volumeFamily(V::PYRAMID_N5E8, Shape::Pyramid, false),
      volumeFamily(V::PYRAMID_N13E8, Shape::Pyramid, true),
      surfaceFamily("LQ", 4, Shape::Square, T::node_local_coordinates_L_Q, S::nodal_shape_functions_of_LQ,
                    G::local_gradients_of_LQ, false),
      surfaceFamily("QQ", 8, Shape::Square, T::node_local_coordinates_Q_Q, S::nodal_shape_functions_of_QQ,
                    G::local_gradients_of_QQ, true),
      surfaceFamily("QQ2", 9, Shape::Square, T::node_local_coordinates_Q_Q2,
                    S::nodal_shape_functions_of_QQ2, G::local_gradients_of_QQ2, true),
      surfaceFamily("LT", 3, Shape::Triangle, T::node_local_coordinates_L_Triangle,
                    S::nodal_shape_functions_of_LT, G::local_gradients_of_LT, false),
      surfaceFamily("QT", 6, Shape::Triangle, T::node_local_coordinates_Q_Triangle,
                    S::nodal_shape_functions_of_QT, G::local_gradients_of_QT, true),
  };
}

// Random points strictly inside the reference shape.
std::vector<std::array<double, 3>> interiorPoints(Shape shape, int count) {
  // The fixed seed makes a run draw the same points again, so a reported failure can be repeated.
  std::mt19937 rng(12345);
  // u serves coordinates that run from 0 to 1 and s those from -1 to 1. Both stop short of the
  // ends, which leaves room for the small steps of the difference test.
  std::uniform_real_distribution<double> u(0.02, 0.98), s(-0.95, 0.95);
  std::vector<std::array<double, 3>> points;
  // Draws until enough points are accepted. Inside the switch, break goes on to push_back, while
  // continue restarts this loop and so drops a point too near the slanting side.
  while (static_cast<int>(points.size()) < count) {
    std::array<double, 3> p{s(rng), s(rng), s(rng)};
    switch (shape) {
      case Shape::Cube: break;
      case Shape::Square: p[2] = 0; break;
      case Shape::Triangle: p = {u(rng), u(rng), 0}; if (p[0] + p[1] > 0.97) continue; break;
      // Only the cross-section is redrawn; zeta keeps its value from s, as the prism's axis runs
      // from -1 to 1.
      case Shape::Prism: p[0] = u(rng); p[1] = u(rng); if (p[0] + p[1] > 0.97) continue; break;
      case Shape::Tetra: p = {u(rng), u(rng), u(rng)}; if (p[0] + p[1] + p[2] > 0.97) continue; break;
      // The section at height zeta has half-width 1 - zeta, so xi and eta are scaled by it: 0.9 at
      // zeta = 0.5 becomes 0.45, inside 0.5. Zeta stays below 0.95, away from the apex.
      case Shape::Pyramid: p[2] = 0.95 * u(rng); p[0] *= 1 - p[2]; p[1] *= 1 - p[2]; break;
    }
    points.push_back(p);
  }
  return points;
}

// Takes a zero-based index. Coordinates beyond the family's dimension stay 0, so surface nodes can
// be used as three-dimensional points.
std::array<double, 3> nodeOf(const Family& f, int i) {
  std::array<double, 3> p{0, 0, 0};
  for (int r = 0; r < f.dim; ++r) p[r] = f.coordinates[f.dim * i + r];
  return p;
}

// Field values at a point: linear and quadratic monomials of the local coordinates.
using Field = std::function<double(const std::array<double, 3>&)>;
// Samples the field at the nodes and weights the samples with the shape functions at p. If the
// family can represent the field, the result equals field(p) up to rounding.
double interpolate(const Family& f, const Field& field, const std::array<double, 3>& p) {
  double N[27];
  f.values(p.data(), N);
  double sum = 0;
  for (int i = 0; i < f.n; ++i) sum += N[i] * field(nodeOf(f, i));
  return sum;
}

}  // namespace

// This property makes nodal values the field's values at the nodes. The nodes include the
// pyramids' apex, so their functions are evaluated there as well.
TEST(ShapeFunctionFamilies, OneAtTheirOwnNodeAndZeroAtTheOthers) {
  for (const Family& f : allFamilies()) {
    SCOPED_TRACE(f.name);
    for (int j = 0; j < f.n; ++j) {
      double N[27];
      f.values(nodeOf(f, j).data(), N);
      for (int i = 0; i < f.n; ++i) EXPECT_NEAR(N[i], i == j ? 1.0 : 0.0, 1e-14) << i << " at node " << j;
    }
  }
}

// A constant field is kept only if the functions sum to 1 at every point. The derivative of that
// constant sum is 0, so the gradients must cancel in each direction.
TEST(ShapeFunctionFamilies, SumToOneAndGradientsSumToZero) {
  for (const Family& f : allFamilies()) {
    SCOPED_TRACE(f.name);
    for (const auto& p : interiorPoints(f.shape, 50)) {
      double N[27], dN[27][3];
      f.values(p.data(), N);
      f.gradients(p.data(), dN);
      double sum = 0, g[3] = {0, 0, 0};
      for (int i = 0; i < f.n; ++i) {
        sum += N[i];
        for (int r = 0; r < 3; ++r) g[r] += dN[i][r];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14);
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(g[r], 0.0, 1e-13);
    }
  }
}

TEST(ShapeFunctionFamilies, GradientsEqualCentralDifferences) {
  // A balance of two errors: truncation falls with h^2, about 1e-12, while rounding grows as 1e-16
  // / h, about 1e-10. Both stay below the tolerance of 1e-8.
  const double h = 1e-6;
  for (const Family& f : allFamilies()) {
    SCOPED_TRACE(f.name);
    for (const auto& p : interiorPoints(f.shape, 20)) {
      double dN[27][3];
      f.gradients(p.data(), dN);
      // Stops at dim, because surface functions ignore zeta and have nothing to compare there.
      for (int r = 0; r < f.dim; ++r) {
        auto plus = p, minus = p;
        plus[r] += h;
        minus[r] -= h;
        double Np[27], Nm[27];
        f.values(plus.data(), Np);
        f.values(minus.data(), Nm);
        for (int i = 0; i < f.n; ++i) EXPECT_NEAR(dN[i][r], (Np[i] - Nm[i]) / (2 * h), 1e-8) << i << " d" << r;
      }
    }
  }
}

TEST(ShapeFunctionFamilies, ReproduceLinearFieldsAndQuadraticsWhereComplete) {
  // The constant and the three different slopes mean that swapped coordinates or a lost term would
  // change the result.
  std::vector<Field> linear = {[](const std::array<double, 3>& x) { return 1.5 + 2 * x[0] - 3 * x[1] + 0.5 * x[2]; }};
  std::vector<std::pair<std::string, Field>> quadratic;
  // Starting b at a gives each product once: x0*x0, x0*x1, x0*x2, x1*x1, x1*x2 and x2*x2.
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b)
      quadratic.push_back({"x" + std::to_string(a) + "*x" + std::to_string(b),
                           [a, b](const std::array<double, 3>& x) { return x[a] * x[b]; }});
  for (const Family& f : allFamilies()) {
    SCOPED_TRACE(f.name);
    for (const auto& p : interiorPoints(f.shape, 30)) {
      for (const Field& field : linear) EXPECT_NEAR(interpolate(f, field, p), field(p), 1e-13);
      if (!f.reproducesQuadratics) continue;
      for (const auto& q : quadratic) {
        // On a surface x2 is 0 at nodes and points, so products with it would hold trivially;
        // x0*x0, x0*x1 and x1*x1 remain.
        if (f.dim == 2 && (q.first.find("x2") != std::string::npos)) continue;
        EXPECT_NEAR(interpolate(f, q.second, p), q.second(p), 1e-13) << q.first;
      }
    }
  }
}

// On each face of a volume type the volume functions of the face's nodes
// are the face family's functions and every other function vanishes: two
// elements sharing a face interpolate it alike. The face's nodes are those
// of the type lying in the face's plane, its family chosen by their count.
TEST(ShapeFunctionFamilies, TracesOnEveryFaceAreTheFaceFamilysFunctions) {
  using S = fem::NodalShapeFunctionsOSurfaceElements;
  using T = table::SurfaceElementTables;
  struct FaceFamily {
    SurfaceValues values;
    Shape shape;
    const double* coordinates;
  };
  // A count without a face family yields a null function, which the assertion below catches before
  // it is called.
  auto faceFamily = [](int count) -> FaceFamily {
    switch (count) {
      case 3: return {S::nodal_shape_functions_of_LT, Shape::Triangle, T::node_local_coordinates_L_Triangle};
      case 4: return {S::nodal_shape_functions_of_LQ, Shape::Square, T::node_local_coordinates_L_Q};
      case 6: return {S::nodal_shape_functions_of_QT, Shape::Triangle, T::node_local_coordinates_Q_Triangle};
      case 8: return {S::nodal_shape_functions_of_QQ, Shape::Square, T::node_local_coordinates_Q_Q};
      case 9: return {S::nodal_shape_functions_of_QQ2, Shape::Square, T::node_local_coordinates_Q_Q2};
    }
    return {nullptr, Shape::Square, nullptr};
  };
  fem::VolumeElementType::initializeElementType();
  for (int id = 0; id < fem::VolumeElementType::no_volumeElementTypes; ++id) {
    const fem::VolumeElementType& type = *fem::VolumeElementType::volumeElementTypeSet[id];
    // Shape and the quadratic flag are arbitrary here: this test reads only the node count, the
    // coordinates and the values, and takes its sample points from the face family's shape.
    const Family f = volumeFamily(type, Shape::Cube, false);
    for (int face = 0; face < type.no_surfaces; ++face) {
      SCOPED_TRACE(std::string(type.name) + " face " + std::to_string(face + 1));
      const std::uint16_t* list = type.outwardSurfaceNodes[face];
      // The lists number nodes from 1, hence the - 1. The first three nodes must not lie on one
      // line, or the normal would be zero and every node would count as in the plane.
      const auto a = nodeOf(f, list[0] - 1), b = nodeOf(f, list[1] - 1), c = nodeOf(f, list[2] - 1);
      // The cross product (b - a) x (c - a). Its length does not matter, as it is only tested for
      // a zero product with p - a.
      const double normal[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                                (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                                (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
      int count = 0;
      for (int i = 0; i < f.n; ++i) {
        const auto p = nodeOf(f, i);
        if (std::fabs(normal[0] * (p[0] - a[0]) + normal[1] * (p[1] - a[1]) + normal[2] * (p[2] - a[2])) < 1e-12)
          ++count;
      }
      const FaceFamily surface = faceFamily(count);
      ASSERT_NE(surface.values, nullptr) << count << " nodes in the face's plane";
      for (const auto& s : interiorPoints(surface.shape, 20)) {
        double Nface[9];
        surface.values(s[0], s[1], Nface);
        std::array<double, 3> p{0, 0, 0};  // the face point in the volume's local coordinates
        // Maps the face point into the volume with the face's own functions. This relies on the
        // list giving nodes in the face family's order; a different order would move the point and
        // misplace the expected values.
        for (int k = 0; k < count; ++k)
          for (int r = 0; r < 3; ++r) p[r] += Nface[k] * f.coordinates[3 * (list[k] - 1) + r];
        double N[27];
        f.values(p.data(), N);
        // Nodes off the face keep 0, which is the demand that they have no influence on it.
        std::vector<double> expected(f.n, 0.0);
        for (int k = 0; k < count; ++k) expected[list[k] - 1] = Nface[k];
        for (int i = 0; i < f.n; ++i) EXPECT_NEAR(N[i], expected[i], 1e-14) << "node " << i + 1;
      }
    }
  }
}

// The 13-node pyramid's base mid-side node 6 on the face through nodes 1, 2
// and 3 is the 6-node triangle's 4 L2 L3 = w^2 - xi^2 (0.45 at xi = 0.2,
// zeta = 0.3), not (w^2 - xi^2) / w.
TEST(ShapeFunctionFamilies, ThirteenNodePyramidMidSideNodeOnAFaceIsTheTrianglesOwn) {
  double N[13];
  // With zeta = 0.3, w is 0.7, so eta = -0.7 puts the point on the side face eta = -w. Node 6 is
  // entry 5, and 0.49 - 0.04 = 0.45.
  fem::NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_Q_Pyramid(0.2, -0.7, 0.3, N);
  EXPECT_NEAR(N[5], 0.7 * 0.7 - 0.2 * 0.2, 1e-15);
}

// Near the apex the gradients stay bounded and equal central differences
// taken with steps that shrink with the distance w = 1 - zeta to it; along
// the axis they tend to the rows given at the apex itself.
TEST(ShapeFunctionFamilies, ThirteenNodePyramidGradientsNearTheApex) {
  using N = fem::NodalShapeFunctionsOfVolumeElements;
  using G = fem::LocalGradientsNodalShapeFunctionsOfVolumeElements;
  // Positions relative to the section's half-width: multiplied by w they keep their place in the
  // shrinking section. The first lies on the axis and the last on a side face.
  const double uv[][2] = {{0, 0}, {0.3, -0.7}, {-0.9, 0.5}, {0.99, 0.99}, {-1, 0.2}};
  for (double w : {1e-1, 1e-2, 1e-3, 1e-4}) {
    for (const auto& q : uv) {
      const double p[3] = {q[0] * w, q[1] * w, 1 - w};
      SCOPED_TRACE("w " + std::to_string(w) + " u " + std::to_string(q[0]) + " v " + std::to_string(q[1]));
      double dN[13][3];
      G::local_gradients_of_Q_Pyramid(p[0], p[1], p[2], dN);
      // A fixed step of 1e-6 would be a hundredth of the distance at w = 1e-4. Scaled, it is 1e-8
      // there, where rounding adds about 1e-16 / 1e-8 = 1e-8 to the quotient, within the tolerance
      // of 1e-7.
      const double h = 1e-4 * w;
      for (int r = 0; r < 3; ++r) {
        double plus[3] = {p[0], p[1], p[2]}, minus[3] = {p[0], p[1], p[2]};
        plus[r] += h;
        minus[r] -= h;
        double Np[13], Nm[13];
        N::nodal_shape_functions_of_Q_Pyramid(plus[0], plus[1], plus[2], Np);
        N::nodal_shape_functions_of_Q_Pyramid(minus[0], minus[1], minus[2], Nm);
        for (int i = 0; i < 13; ++i) {
          // The largest entry at the apex itself is 3, so 4 leaves some room, while a term growing
          // like 1 / w would reach 10000 at the smallest w.
          EXPECT_LT(std::fabs(dN[i][r]), 4.0) << i << " d" << r;
          EXPECT_NEAR(dN[i][r], (Np[i] - Nm[i]) / (2 * h), 1e-7) << i << " d" << r;
        }
      }
    }
  }
  // Compares the apex rows with gradients a distance 1e-9 below on the axis, so a jump between the
  // two would show.
  double apex[13][3], near[13][3];
  G::local_gradients_of_Q_Pyramid(0, 0, 1, apex);
  G::local_gradients_of_Q_Pyramid(0, 0, 1 - 1e-9, near);
  for (int i = 0; i < 13; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(near[i][r], apex[i][r], 1e-8) << i << " d" << r;
}

TEST(ShapeFunctionFamilies, PyramidApexIsEvaluatedWithoutDividing) {
  using N = fem::NodalShapeFunctionsOfVolumeElements;
  using G = fem::LocalGradientsNodalShapeFunctionsOfVolumeElements;
  // Sized for the 13-node family; the 5-node calls fill only the front.
  double values[13], dN[13][3];
  N::nodal_shape_functions_of_L_Pyramid(0, 0, 1, values);
  // Exact comparison suits these tables, since 0, 1 and multiples of 0.25 have exact doubles. A
  // NaN from 0 / 0 would also fail, as it equals nothing.
  const double expectedValues[5] = {1, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], expectedValues[i]);
  G::local_gradients_of_L_Pyramid(0, 0, 1, dN);
  const double expected[5][3] = {{0, 0, 1}, {-0.25, -0.25, -0.25}, {0.25, -0.25, -0.25},
                                 {0.25, 0.25, -0.25}, {-0.25, 0.25, -0.25}};
  for (int i = 0; i < 5; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(dN[i][r], expected[i][r]) << i << " " << r;

  N::nodal_shape_functions_of_Q_Pyramid(0, 0, 1, values);
  EXPECT_EQ(values[0], 1.0);
  for (int i = 1; i < 13; ++i) EXPECT_EQ(values[i], 0.0);
  G::local_gradients_of_Q_Pyramid(0, 0, 1, dN);
  // The limits along the axis: apex (0, 0, 3), base corners (-xi_i, -eta_i,
  // 1) / 4, base mid nodes 0, apex-edge mid nodes (xi_i, eta_i, -1).
  const double quadratic[13][3] = {{0, 0, 3},       {0.25, 0.25, 0.25}, {-0.25, 0.25, 0.25}, {-0.25, -0.25, 0.25},
                                   {0.25, -0.25, 0.25}, {0, 0, 0},       {0, 0, 0},           {0, 0, 0},
                                   {0, 0, 0},       {-1, -1, -1},       {1, -1, -1},         {1, 1, -1},
                                   {-1, 1, -1}};
  for (int i = 0; i < 13; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(dN[i][r], quadratic[i][r]) << i << " " << r;
  // The rows must still cancel at the apex: in zeta the apex gives 3, the four corners 4 * 0.25 =
  // 1 and the four apex-edge nodes -4, which sum to 0.
  for (int r = 0; r < 3; ++r) {
    double sum = 0;
    for (int i = 0; i < 13; ++i) {
      EXPECT_TRUE(std::isfinite(dN[i][r]));
      sum += dN[i][r];
    }
    EXPECT_NEAR(sum, 0.0, 1e-14);
  }
  // Approaching the apex along the axis, the values tend to those at the apex.
  N::nodal_shape_functions_of_Q_Pyramid(0, 0, 1 - 1e-9, values);
  // The apex function has zeta slope 3 there, so 1e-9 below the apex it has dropped by about 3e-9,
  // within the tolerance.
  EXPECT_NEAR(values[0], 1.0, 1e-8);
}

// Linear functions on a simplex have the same gradient everywhere, so one arbitrary point is
// enough. The first node's function is 1 minus the local coordinates, hence its row of -1.
TEST(ShapeFunctionFamilies, ConstantGradientsOfLinearSimplices) {
  double dN3[4][3], dN2[3][2];
  fem::LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_L_Tetra(0.1, 0.2, 0.3, dN3);
  fem::LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_LT(0.1, 0.2, dN2);
  const double tetra[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double tri[3][2] = {{-1, -1}, {1, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(dN3[i][r], tetra[i][r]);
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 2; ++r) EXPECT_EQ(dN2[i][r], tri[i][r]);
}
