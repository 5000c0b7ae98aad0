// Patch test of the field post-processing over every volume element type: a
// linear potential prescribed on the boundary nodes, the interior solved by
// the run's own assembly and solver; isoparametric elements reproduce a
// linear field exactly, so every element must report E = -grad(phi).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "assembly/PatchMeshes.h"
#include "assembly/ScalarProblems.h"
#include "post/ElectroStaticPostProcessor.h"

using fem::VolumeElementType;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;
using namespace patchmeshes;

namespace {

const double kGradient[3] = {0.7, -1.3, 2.1};
const double kOffset = 5.0;
double linear(double x, double y, double z) {
  return kOffset + kGradient[0] * x + kGradient[1] * y + kGradient[2] * z;
}

// Reverses the mesh's node array in place; element nodes move with it.
void reverseNodeArray(fem::Mesh& mesh) {
  const int n = mesh.nodeSet->no_nodes;
  fem::Node* nodes = mesh.nodeSet->nodes.get();
  for (fem::VolumeElement& element : mesh.elementSet->volumeElements)
    for (fem::Node*& node : element.nodes) node = nodes + (n - 1 - (node - nodes));
  for (fem::SurfaceElement& element : mesh.elementSet->surfaceElements)
    for (fem::Node*& node : element.nodes) node = nodes + (n - 1 - (node - nodes));
  for (int i = 0; i < n / 2; ++i) std::swap(nodes[i], nodes[n - 1 - i]);
}

class ScalarFieldPatch : public testing::TestWithParam<PatchCase> {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

TEST_P(ScalarFieldPatch, LinearPotentialGivesTheExactFieldInEveryElement) {
  const PatchCase& c = GetParam();
  resetRun(0, 3.0, {});
  std::unique_ptr<fem::Mesh> mesh = c.make();
  std::vector<int> ids;
  std::vector<double> values;
  int interior = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh->nodeSet->nodes[i];
    const bool boundary = c.boxed ? onBoxSurface(n, 1.0) : n.id != kCentreId;
    if (!boundary) {
      ++interior;
      continue;
    }
    ids.push_back(n.id);
    values.push_back(linear(n.x, n.y, n.z));
  }
  ASSERT_GT(interior, 0) << "the patch needs a node to solve for";
  setSources({{fem::PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, ids, values}});
  const matrix::SystemMatrices system = buildSystem(mesh.get());
  ASSERT_EQ(system.no_unknowns, interior);
  const std::vector<double> solution = solveFiles();
  ASSERT_EQ(solution.size(), static_cast<size_t>(interior));

  post::ElectroStaticPostProcessor processor;
  ASSERT_TRUE(processor.compute(mesh.get(), solution));
  ASSERT_EQ(processor.elementResults().size(), mesh->elementSet->volumeElements.size());
  const double magnitude =
      std::sqrt(kGradient[0] * kGradient[0] + kGradient[1] * kGradient[1] + kGradient[2] * kGradient[2]);
  for (const auto& r : processor.elementResults()) {
    EXPECT_NEAR(r.fieldX, -kGradient[0], 1e-8) << c.name << " element " << r.elementId;
    EXPECT_NEAR(r.fieldY, -kGradient[1], 1e-8) << c.name << " element " << r.elementId;
    EXPECT_NEAR(r.fieldZ, -kGradient[2], 1e-8) << c.name << " element " << r.elementId;
    EXPECT_NEAR(r.fieldAbs, magnitude, 1e-8);
    EXPECT_NEAR(r.energyDensity, 0.5 * 3.0 * magnitude * magnitude, 1e-7);
  }
  // Every node touches only such elements: its averaged field is exact too,
  // and its potential is the prescribed or solved linear value.
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh->nodeSet->nodes[i];
    const auto& r = processor.nodeResults()[static_cast<size_t>(i)];
    EXPECT_EQ(r.nodeId, n.id);
    EXPECT_NEAR(r.potential, linear(n.x, n.y, n.z), 1e-9) << c.name << " node " << n.id;
    EXPECT_NEAR(r.fieldX, -kGradient[0], 1e-8);
    EXPECT_NEAR(r.fieldZ, -kGradient[2], 1e-8);
  }

  // The node array in descending id order (the elements following their
  // nodes) is looked up by id instead of by place: the same numbers, node by
  // node.
  const auto elementsBefore = processor.elementResults();
  const auto nodesBefore = processor.nodeResults();
  reverseNodeArray(*mesh);
  ASSERT_TRUE(processor.compute(mesh.get(), solution));
  ASSERT_EQ(processor.elementResults().size(), elementsBefore.size());
  for (std::size_t e = 0; e < elementsBefore.size(); ++e) {
    const auto& a = elementsBefore[e];
    const auto& b = processor.elementResults()[e];
    EXPECT_EQ(a.elementId, b.elementId);
    EXPECT_EQ(a.fieldX, b.fieldX);
    EXPECT_EQ(a.fieldY, b.fieldY);
    EXPECT_EQ(a.fieldZ, b.fieldZ);
    EXPECT_EQ(a.energyDensity, b.energyDensity);
  }
  const std::size_t count = nodesBefore.size();
  ASSERT_EQ(processor.nodeResults().size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& a = nodesBefore[i];
    const auto& b = processor.nodeResults()[count - 1 - i];
    EXPECT_EQ(a.nodeId, b.nodeId);
    EXPECT_EQ(a.potential, b.potential);
    EXPECT_EQ(a.fieldX, b.fieldX);
    EXPECT_EQ(a.fieldY, b.fieldY);
    EXPECT_EQ(a.fieldZ, b.fieldZ);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllVolumeTypes, ScalarFieldPatch, testing::ValuesIn(everyVolumeType()),
    [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

}  // namespace
