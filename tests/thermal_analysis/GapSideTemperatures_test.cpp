// The mean temperature of each side of a gap coupling: the area integral of
// T over the side with the faces' shape functions, over its area.
#include <gtest/gtest.h>

#include <memory>

#include "../assembly/ScalarProblems.h"
#include "core/elements/Potential.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/GapSideTemperatures.h"

namespace {

// T = x^2 + y + 10 z given at every node of a box of 8-node-face
// hexahedra (x in [0, 1], y in [0, 2], z in [0, 1]): the serendipity faces
// hold it exactly, so a side's mean is the plane's mean of the field,
// 1/3 + 1 + 10 z; a mean of the node values would not be (the corners of an
// 8-node quadrilateral weigh -A/12).
std::unique_ptr<fem::Mesh> heldBox() {
  meshbuilders::Box box;
  box.nx = 2;
  box.ny = 3;
  box.nz = 1;
  box.ly = 2.0;
  auto mesh = scalarproblems::boxWithFaces(box, {{2, 0.0, 7}, {2, 1.0, 8}}, true);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    fem::Node& node = mesh->nodeSet->nodes[i];
    node.potential = std::make_unique<fem::Potential>();
    node.potential->setVariables(fem::Variable::SCALAR_GIVEN, i + 1, node.x * node.x + node.y + 10.0 * node.z);
  }
  return mesh;
}

TEST(GapSideTemperatures, EachSideIsTheAreaMeanOfItsOwnSurface) {
  auto mesh = heldBox();
  config::GapPairingDiagnosticSpec pairing;
  pairing.name = "p";
  pairing.source_surface = "rotor";
  pairing.target_surface = "8";  // a boundary group id as text
  thermal_analysis::GapThermalCouplingSummary coupled, orphan;
  coupled.coupling_name = "c";
  coupled.pairing_name = "p";
  orphan.coupling_name = "o";
  orphan.pairing_name = "nowhere";
  const std::map<std::string, thermal_analysis::GapSideTemperatures> sides = thermal_analysis::gapSideTemperatures(
      mesh.get(), {coupled, orphan}, {pairing}, {{"rotor", 7}}, {}, {});
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_NEAR(sides.at("c").source, 1.0 / 3.0 + 1.0, 1e-13);
  EXPECT_NEAR(sides.at("c").target, 1.0 / 3.0 + 1.0 + 10.0, 1e-13);
  EXPECT_EQ(sides.at("o").source, 0.0);
  EXPECT_EQ(sides.at("o").target, 0.0);
  EXPECT_EQ(thermal_analysis::surfaceMeanTemperature(mesh.get(), {}, {}), 0.0);
}

}  // namespace
