// Patch test of the field post-processing over every volume element type: a
// linear potential prescribed on the boundary nodes, the interior solved by
// the run's own assembly and solver; isoparametric elements reproduce a
// linear field exactly, so every element must report E = -grad(phi).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "post/ElectroStaticPostProcessor.h"

using fem::VolumeElementType;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;

namespace {

const double kGradient[3] = {0.7, -1.3, 2.1};
const double kOffset = 5.0;
const int kCentreId = 1000;

double linear(double x, double y, double z) {
  return kOffset + kGradient[0] * x + kGradient[1] * y + kGradient[2] * z;
}

bool onBoxSurface(const fem::Node& n, double l) {
  for (double c : {n.x, n.y, n.z})
    if (std::fabs(c) < 1e-12 || std::fabs(c - l) < 1e-12) return true;
  return false;
}

// Moves the nodes strictly inside the box so that no element stays a
// parallelepiped; boundary nodes keep their plane.
void shakeInterior(fem::Mesh& mesh, double l) {
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    fem::Node& n = mesh.nodeSet->nodes[i];
    if (onBoxSurface(n, l)) continue;
    n.x += 0.07 * l;
    n.y -= 0.05 * l;
    n.z += 0.04 * l;
  }
}

// A single 27-node hexahedron (its centre is its only interior node),
// mapped from the local cube with a non-affine twist of the faces.
std::unique_ptr<fem::Mesh> singleHexa27() {
  fem::ElementType::initializeElementType();
  const VolumeElementType& type = VolumeElementType::HEXA_N27E54;
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<int> ids;
  for (int l = 0; l < type.no_nodes; ++l) {
    const double* p = type.nodeLocalCoordinates + 3 * l;
    const double x = 1.0 + p[0] + 0.1 * p[1] * p[2];
    const double y = 2.0 + 1.2 * p[1] + 0.1 * p[0] * p[0];
    const double z = -1.0 + 0.9 * p[2] + 0.05 * p[0] * p[1];
    const bool centre = p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0;
    const int id = centre ? kCentreId : l + 1;
    nodes.push_back({id, x, y, z});
    ids.push_back(id);
  }
  return meshbuilders::buildMesh(nodes, {{&VolumeElementType::HEXA_N27E54, ids}});
}

struct PatchCase {
  const char* name;
  std::function<std::unique_ptr<fem::Mesh>()> make;
  bool boxed;  // boundary = the unit-box surface; otherwise every node but the local centre
};

std::unique_ptr<fem::Mesh> box(Cells cells, bool secondOrder) {
  Box b;
  b.nx = b.ny = b.nz = 2;
  b.cells = cells;
  auto mesh = boxWithFaces(b, {}, secondOrder);
  shakeInterior(*mesh, 1.0);
  return mesh;
}

std::unique_ptr<fem::Mesh> pyramids(bool secondOrder) {
  auto mesh = meshbuilders::buildCubeOfPyramids();
  if (secondOrder) fem::SecondOrderMeshConverter::convert(mesh.get());
  shakeInterior(*mesh, 1.0);
  return mesh;
}

std::unique_ptr<fem::Mesh> retyped(std::unique_ptr<fem::Mesh> mesh, fem::ElementType* type) {
  for (fem::VolumeElement& e : mesh->elementSet->volumeElements) e.elementType = type;
  return mesh;
}

class ScalarFieldPatch : public testing::TestWithParam<PatchCase> {
 protected:
  void TearDown() override { controller::resetConditions(); }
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
  const double magnitude = std::sqrt(kGradient[0] * kGradient[0] + kGradient[1] * kGradient[1] +
                                     kGradient[2] * kGradient[2]);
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
}

INSTANTIATE_TEST_SUITE_P(
    AllVolumeTypes, ScalarFieldPatch,
    testing::Values(PatchCase{"HEXA_N8E12", [] { return box(Cells::Hexahedra, false); }, true},
                    PatchCase{"HEXA_N20E12", [] { return box(Cells::Hexahedra, true); }, true},
                    PatchCase{"HEXA_N20E36",
                              [] { return retyped(box(Cells::Hexahedra, true), &VolumeElementType::HEXA_N20E36); },
                              true},
                    PatchCase{"HEXA_N27E54", [] { return singleHexa27(); }, false},
                    PatchCase{"PRISM_N6E9", [] { return box(Cells::Prisms, false); }, true},
                    PatchCase{"PRISM_N15E9", [] { return box(Cells::Prisms, true); }, true},
                    PatchCase{"TETRA_N4E6", [] { return box(Cells::Tetrahedra, false); }, true},
                    PatchCase{"TETRA_N10E6", [] { return box(Cells::Tetrahedra, true); }, true},
                    PatchCase{"PYRAMID_N5E8", [] { return pyramids(false); }, true},
                    PatchCase{"PYRAMID_N13E8", [] { return pyramids(true); }, true}),
    [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

}  // namespace
