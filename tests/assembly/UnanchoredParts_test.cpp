// A floating block of the coupled thermal matrix that holds no element's
// unknown is named like every equation: its number and the node it stands for.
#include "assembly/UnanchoredParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/elements/Potential.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/NodeSet.h"
#include "linalg/SparseSymmetricMatrix.h"

TEST(UnanchoredCoupledParts, ABlockOfNoElementIsNamedByItsEquation) {
  testsupport::ScratchDir scratch;
  conditions.ANALYSIS_TYPE = 1;
  // Nodes 10, 20, 30 of no element, temperatures 1, 2, 3. Equation 1 is held
  // by its diagonal alone; equations 2 and 3 are coupled to each other only,
  // so their rows add up to zero.
  auto mesh = meshbuilders::buildMesh({{10, 0.0, 0.0, 0.0}, {20, 1.0, 0.0, 0.0}, {30, 2.0, 0.0, 0.0}}, {});
  for (int i = 0; i < 3; ++i) {
    mesh->nodeSet->nodes[i].potential = std::make_unique<fem::Potential>();
    mesh->nodeSet->nodes[i].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
  }
  SparseSymmetricMatrix coupled;
  coupled.assign({0, 1, 2, 4}, {0, 1, 1, 2}, {1.0, 1.0, -1.0, 1.0});
  const config::NetworkModel model;
  const config::ThermalNetworkDofMap dofMap;
  std::string reason;
  try {
    matrix::refuseUnanchoredCoupledParts(mesh.get(), coupled, 3, model, dofMap);
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.code(), utility::Error::MESH_ERROR);
    reason = refusal.what();
  }
  // The block {2, 3} is named by one of its equations (the root its union-find keeps).
  EXPECT_EQ(reason,
            "ERROR: the model is not anchored: equation 2 (node 20, temperature) has no fixed temperature, film, "
            "port or link to an anchored component; the system would be singular");
  config::resetConditions();
}
