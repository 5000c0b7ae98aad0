// The stored energy of an electrostatic solve: the element energies
// (energy density x volume) sum to 1/2 V^T K V of the solved system, which
// with one electrode at 0 is 1/2 V0 Q, Q the charge the system holds on the
// other electrode (its nodal reactions). Checked on a quarter of a
// cylindrical capacitor, whose field is not constant over any element.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "post/ElectroStaticPostProcessor.h"
#include "thermal_network/BoundaryFaceHeat.h"

namespace {

using fem::PotentialSource;
using namespace scalarproblems;

constexpr int INNER = 11, OUTER = 12;
constexpr double R1 = 0.05, R2 = 0.15, EPS = 3.0, V0 = 100.0, DEPTH = 0.01;

class StoredEnergy : public testing::TestWithParam<bool> {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

TEST_P(StoredEnergy, ElementEnergiesSumToTheEnergyOfTheSolvedSystem) {
  const bool secondOrder = GetParam();
  resetRun(0, EPS, {INNER, OUTER});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, INNER, 0.0},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, OUTER, V0}});
  meshbuilders::Box box;
  box.nx = 4;
  box.ny = 6;
  box.nz = 1;
  box.lx = R2 - R1;
  box.ly = 1.0;
  box.lz = DEPTH;
  auto mesh = boxWithFaces(box, {{0, 0.0, INNER}, {0, R2 - R1, OUTER}}, secondOrder);
  bendIntoAnnulus(*mesh, R1, M_PI / 2.0);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  ASSERT_FALSE(solution.empty());

  post::ElectroStaticPostProcessor processor;
  ASSERT_TRUE(processor.compute(mesh.get(), solution));
  double fromElements = 0.0, fromMeans = 0.0;
  const auto& elements = mesh->elementSet->volumeElements;
  ASSERT_EQ(processor.elementResults().size(), elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& r = processor.elementResults()[i];
    fromElements += r.energyDensity * elements[i].volume;
    fromMeans += 0.5 * EPS * r.fieldAbs * r.fieldAbs * elements[i].volume;
  }

  // The charge on the outer electrode: minus the reactions of its nodes.
  const std::map<int, double> outflow = thermal_network::boundary_result_detail::fixedNodeOutflow(
      mesh.get(), solution, conditions.potential_source_set.get());
  double charge = 0.0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh->nodeSet->nodes[i];
    const auto at = outflow.find(node.id);
    if (at != outflow.end() && std::hypot(node.x, node.y) > 0.5 * (R1 + R2)) charge -= at->second;
  }
  const double stored = 0.5 * V0 * charge;
  EXPECT_NEAR(fromElements, stored, 1e-9 * stored);
  // Mean fields miss it where the field varies over the elements (on the
  // quadratic ones; the linear trapezoids of this mesh carry a constant one).
  if (secondOrder) {
    EXPECT_GT(std::fabs(fromMeans - stored), 1e-4 * stored);
  }
  // And the discrete energy is close to, and above, the exact one.
  const double exact = 0.5 * EPS * (M_PI / 2.0) * DEPTH / std::log(R2 / R1) * V0 * V0;
  EXPECT_GT(stored, exact);
  EXPECT_LT(stored, 1.02 * exact);
}

INSTANTIATE_TEST_SUITE_P(Orders, StoredEnergy, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "SecondOrder" : "FirstOrder";
                         });

}  // namespace
