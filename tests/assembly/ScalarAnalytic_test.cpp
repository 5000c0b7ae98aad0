// Thermal and electrostatic problems with closed-form solutions, run from
// the element matrices through the system files and the file-driven solve,
// on hexahedra, prisms and tetrahedra of first and second order.
#include <gtest/gtest.h>

#include <cmath>

#include "ScalarProblems.h"
#include "TestSupport.h"

using fem::PotentialSource;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;

namespace {

struct Discretisation {
  const char* name;
  Cells cells;
  bool secondOrder;
};

const Discretisation kDiscretisations[] = {
    {"hexa8", Cells::Hexahedra, false},   {"prism6", Cells::Prisms, false},
    {"tetra4", Cells::Tetrahedra, false}, {"hexa20", Cells::Hexahedra, true},
    {"prism15", Cells::Prisms, true},     {"tetra10", Cells::Tetrahedra, true},
};

constexpr double L = 0.2, K = 25.0, T1 = 40.0, T2 = 60.0;
constexpr int LEFT = 11, RIGHT = 12;

// Cubic cells of edge L / nx (nx a multiple of 4).
Box slab(Cells cells, int nx) {
  Box box;
  box.nx = nx;
  box.ny = nx / 2;
  box.nz = nx / 4;
  box.lx = L;
  box.ly = 0.1;
  box.lz = 0.05;
  box.cells = cells;
  return box;
}

class ScalarAnalytic : public testing::TestWithParam<Discretisation> {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

// Uniform heat between two fixed temperatures: the parabola on the line.
double heatedSlabError(const Discretisation& d, int nx) {
  const double q = 2.0e5;
  resetRun(1, K, {LEFT, RIGHT});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, LEFT, T1},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, RIGHT, T2},
              {PotentialSource::VOLUME_SOURCE, 1, q}});
  auto mesh = boxWithFaces(slab(d.cells, nx), {{0, 0.0, LEFT}, {0, L, RIGHT}}, d.secondOrder);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  EXPECT_FALSE(solution.empty());
  return maxNodeError(*mesh, solution, [&](const fem::Node& n) {
    return T1 + (T2 - T1) * n.x / L + q * n.x * (L - n.x) / (2.0 * K);
  });
}

TEST_P(ScalarAnalytic, HeatedSlabBetweenFixedTemperatures) {
  const Discretisation& d = GetParam();
  // Every kind gets its consistent load (equal shares for the linear cells,
  // the integrals of the shape functions for the quadratic ones). The nodal
  // values of linear elements are then exact for this one-dimensional field,
  // and the quadratic field itself lies in every second-order space here
  // (structured tetrahedra included), so all nodal values are exact.
  const double coarse = heatedSlabError(d, 4);
  const double fine = heatedSlabError(d, 8);
  EXPECT_LT(coarse, 1e-8);
  EXPECT_LT(fine, 1e-8);
}

TEST_P(ScalarAnalytic, HeatFluxIntoTheFreeEnd) {
  const Discretisation& d = GetParam();
  const double flux = 5.0e3;
  resetRun(1, K, {LEFT, RIGHT});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, LEFT, T1}, {PotentialSource::HEAT_FLUX, RIGHT, flux}});
  auto mesh = boxWithFaces(slab(d.cells, 4), {{0, 0.0, LEFT}, {0, L, RIGHT}}, d.secondOrder);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  ASSERT_FALSE(solution.empty());
  EXPECT_LT(maxNodeError(*mesh, solution, [&](const fem::Node& n) { return T1 + flux * n.x / K; }), 1e-6);
}

TEST_P(ScalarAnalytic, FilmBoundaryInSeriesWithConduction) {
  const Discretisation& d = GetParam();
  const double h = 150.0, ambient = 20.0;
  resetRun(1, K, {LEFT, RIGHT});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, LEFT, T1},
              {PotentialSource::CONVECTION, RIGHT, h, ambient}});
  auto mesh = boxWithFaces(slab(d.cells, 4), {{0, 0.0, LEFT}, {0, L, RIGHT}}, d.secondOrder);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  ASSERT_FALSE(solution.empty());
  const double flux = (T1 - ambient) / (L / K + 1.0 / h);
  EXPECT_LT(maxNodeError(*mesh, solution, [&](const fem::Node& n) { return T1 - flux * n.x / K; }), 1e-6);
}

// Fixed inner and outer temperatures on a quarter of a thick annulus: the
// logarithmic profile, closer on the finer mesh.
double annulusError(const Discretisation& d, int refinement) {
  const double r1 = 0.05, r2 = 0.08;
  resetRun(1, K, {LEFT, RIGHT});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, LEFT, T1},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, RIGHT, T2}});
  Box box;
  box.nx = 2 * refinement;
  box.ny = 4 * refinement;
  box.nz = refinement;
  box.lx = r2 - r1;
  box.ly = 1.0;
  box.lz = 0.01;
  box.cells = d.cells;
  auto mesh = boxWithFaces(box, {{0, 0.0, LEFT}, {0, r2 - r1, RIGHT}}, d.secondOrder);
  bendIntoAnnulus(*mesh, r1, M_PI / 2.0);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  EXPECT_FALSE(solution.empty());
  return maxNodeError(*mesh, solution, [&](const fem::Node& n) {
    return T1 + (T2 - T1) * std::log(std::hypot(n.x, n.y) / r1) / std::log(r2 / r1);
  });
}

TEST_P(ScalarAnalytic, ThickAnnulusConverges) {
  const Discretisation& d = GetParam();
  const double coarse = annulusError(d, 1);
  const double fine = annulusError(d, 2);
  EXPECT_LT(coarse, 0.005 * (T2 - T1));
  EXPECT_LT(fine, 0.6 * coarse);
}

TEST_P(ScalarAnalytic, ParallelPlatesGiveTheLinearPotential) {
  const Discretisation& d = GetParam();
  const double v1 = -5.0, v2 = 10.0;
  resetRun(0, 2.5, {LEFT, RIGHT});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, LEFT, v1},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, RIGHT, v2}});
  auto mesh = boxWithFaces(slab(d.cells, 4), {{0, 0.0, LEFT}, {0, L, RIGHT}}, d.secondOrder);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  ASSERT_FALSE(solution.empty());
  EXPECT_LT(maxNodeError(*mesh, solution, [&](const fem::Node& n) { return v1 + (v2 - v1) * n.x / L; }),
            1e-8);
}

INSTANTIATE_TEST_SUITE_P(Elements, ScalarAnalytic, testing::ValuesIn(kDiscretisations),
                         [](const testing::TestParamInfo<Discretisation>& info) { return info.param.name; });

}  // namespace
