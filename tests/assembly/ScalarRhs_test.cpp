// Source loads of the scalar right-hand side, node by node.
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ScalarProblems.h"
#include "assembly/MatrixProfile.h"
#include "assembly/NodalLoads.h"
#include "TestSupport.h"

using fem::PotentialSource;
using namespace scalarproblems;

namespace {

class ScalarRhs : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }

  // The load share of every node, by node id.
  std::map<int, double> loads(const fem::Mesh& mesh) {
    std::vector<double> b;
    EXPECT_EQ(matrixfiles::readVectorBinary("load_vector", b), matrixfiles::ReadResult::OK);
    std::map<int, double> out;
    for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh.nodeSet->nodes[i];
      const fem::Variable* v = node.potential ? node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN) : nullptr;
      out[node.id] = v != nullptr ? b.at(v->number() - 1) : 0.0;
    }
    return out;
  }
  testsupport::ScratchDir scratch;
};

// A total on a surface is spread equally over all of an element's nodes,
// mid-side nodes included: Q / 4 on a quadrilateral, Q / 8 on its
// second-order form.
TEST_F(ScalarRhs, SurfaceTotalIsSharedEquallyByTheFaceNodes) {
  for (bool secondOrder : {false, true}) {
    resetRun(1, 1.0, {12});
    setSources({{PotentialSource::CHARGE_GIVEN_SURFACE, 12, 8.0}});
    meshbuilders::Box box;
    box.lx = 2.0;  // top face area 2
    auto mesh = boxWithFaces(box, {{2, 1.0, 12}}, secondOrder);
    buildSystem(mesh.get());
    const int faceNodes = secondOrder ? 8 : 4;
    double total = 0.0;
    for (const auto& [id, load] : loads(*mesh)) {
      const fem::Node& node = mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, id)];
      EXPECT_DOUBLE_EQ(load, node.z == 1.0 ? 16.0 / faceNodes : 0.0) << id;
      total += load;
    }
    EXPECT_DOUBLE_EQ(total, 16.0);
  }
}

// A volume source and the per-element heat density add up on the same
// element, shared by its consistent load: equally on the 8-node brick; -1/8
// on each corner and 1/6 on each edge node of the 20-node brick.
TEST_F(ScalarRhs, VolumeSourceAndHeatDensityAddUp) {
  for (bool secondOrder : {false, true}) {
    resetRun(1, 1.0, {});
    setSources({{PotentialSource::VOLUME_SOURCE, 1, 6.0}});
    meshbuilders::Box box;
    box.lz = 0.5;
    auto mesh = boxWithFaces(box, {}, secondOrder);
    conditions.bdf_import_input.element_bdf_qvol = {{1, 10.0}};
    buildSystem(mesh.get());
    const double Q = (6.0 + 10.0) * 0.5;
    double total = 0.0;
    for (const auto& [id, load] : loads(*mesh)) {
      const fem::NodeSet& nodes = *mesh->nodeSet;
      const fem::Node& node = nodes.nodes[nodes.findNode(0, nodes.no_nodes - 1, id)];
      const bool corner = (node.x == 0.0 || node.x == 1.0) && (node.y == 0.0 || node.y == 1.0) &&
                          (node.z == 0.0 || node.z == 0.5);
      const double share = !secondOrder ? 1.0 / 8 : corner ? -1.0 / 8 : 1.0 / 6;
      EXPECT_NEAR(load, Q * share, 1e-14) << id;
      total += load;
    }
    EXPECT_NEAR(total, Q, 1e-13);
    config::resetConditions();
  }
}

// Volume loads told to walk some elements only hand out those elements'
// shares and no others: on two unit bricks side by side, each node of the
// second takes 1/8 of its load (the face they share too), the first's own
// nodes nothing, its heat density included.
TEST_F(ScalarRhs, VolumeLoadsWalkOnlyTheElementsNamed) {
  resetRun(1, 1.0, {});
  setSources({{PotentialSource::VOLUME_SOURCE, 1, 6.0}});
  meshbuilders::Box box;
  box.nx = 2;
  box.lx = 2.0;
  auto mesh = boxWithFaces(box, {});
  buildSystem(mesh.get());
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  ASSERT_EQ(elements.size(), 2u);
  for (const std::vector<std::size_t>& places : {std::vector<std::size_t>{1}, std::vector<std::size_t>{1, 7}}) {
    std::map<int, double> shares;
    matrix::NodalLoads loads(mesh.get(), [&](const fem::Node* node, double amount) { shares[node->id] += amount; });
    loads.walkOnly(&places);
    for (const auto& source : conditions.potential_source_set->sources) loads.addSource(*source);
    loads.addVolumeHeatDensity({{elements[0].id, 10.0}, {elements[1].id, 2.0}});
    ASSERT_EQ(shares.size(), 8u);
    for (const fem::Node* node : elements[1].nodes) EXPECT_NEAR(shares.at(node->id), (6.0 + 2.0) / 8, 1e-15);
  }
}

// Source faces told to integrate only the faces touching some nodes hand
// those nodes, bit for bit, what the walk of every face hands them: the
// flux and film shares and the film rows; the faces without such a node are
// not integrated at all.
TEST_F(ScalarRhs, SourceFacesTouchingSomeNodesGiveThoseNodesWhatTheWholeWalkGives) {
  for (bool secondOrder : {false, true}) {
    resetRun(1, 1.0, {12, 13});
    setSources({{PotentialSource::CONVECTION, 12, 25.0, 3.0}, {PotentialSource::HEAT_FLUX, 13, 7.0}});
    meshbuilders::Box box;
    box.nx = 3;
    box.ny = 2;
    box.lx = 1.5;
    auto mesh = boxWithFaces(box, {{0, 1.5, 12}, {2, 0.0, 13}}, secondOrder);
    mesh->defineMesh();
    // A row of the film matrix times a field that tells the nodes apart.
    const auto field = [](const fem::Node* node) { return 1.0 + node->x + 3.0 * node->y + 7.0 * node->z; };
    struct Walk {
      std::map<int, double> shares, filmRows;
      int filmFaces = 0;
    };
    const auto walk = [&](const matrix::NodalLoads::NodeFilter& wanted) {
      Walk w;
      matrix::NodalLoads loads(
          mesh.get(), [&](const fem::Node* node, double amount) { w.shares[node->id] += amount; },
          [&](double h, fem::Node* const* nodes, int n, const double* M) {
            ++w.filmFaces;
            for (int i = 0; i < n; ++i) {
              double row = 0.0;
              for (int j = 0; j < n; ++j) row += M[i * n + j] * field(nodes[j]);
              w.filmRows[nodes[i]->id] += h * row;
            }
          });
      if (wanted) loads.facesTouching(wanted);
      for (const auto& source : conditions.potential_source_set->sources) loads.addSource(*source);
      return w;
    };
    const auto isWanted = [](const fem::Node* node) { return node->y == 0.0 && node->x >= 1.0; };
    const Walk whole = walk(nullptr);
    const Walk some = walk(isWanted);
    int wantedNodes = 0;
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh->nodeSet->nodes[i];
      if (!isWanted(&node)) continue;
      ASSERT_EQ(some.shares.count(node.id), whole.shares.count(node.id)) << node.id;
      ASSERT_EQ(some.filmRows.count(node.id), whole.filmRows.count(node.id)) << node.id;
      if (whole.shares.count(node.id) == 0) continue;  // on no source face
      ++wantedNodes;
      EXPECT_EQ(some.shares.at(node.id), whole.shares.at(node.id)) << node.id;
      if (whole.filmRows.count(node.id) != 0) {
        EXPECT_EQ(some.filmRows.at(node.id), whole.filmRows.at(node.id)) << node.id;
      }
    }
    EXPECT_GE(wantedNodes, 3);
    // The film side x = 1.5 has ny x nz = 2 faces; one of them touches y = 0.
    EXPECT_EQ(whole.filmFaces, 2);
    EXPECT_EQ(some.filmFaces, 1);
    EXPECT_LT(some.shares.size(), whole.shares.size());
    config::resetConditions();
  }
}

}  // namespace

// The matrix pass moves the given temperatures over as it reads the element
// records, so the build reads the scratch file once: the load vector it
// writes has the bits of the right-hand side assembled alone from the file,
// first and second order, with a volume source beside the fixed face.
TEST_F(ScalarRhs, GivenValuesMovedOverInTheMatrixPassMatchThoseReadFromTheScratchFile) {
  for (bool secondOrder : {false, true}) {
    resetRun(1, 3.0, {11});
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 40.0}, {PotentialSource::VOLUME_SOURCE, 1, 2.5e4}});
    meshbuilders::Box box;
    auto mesh = boxWithFaces(box, {{0, 0.0, 11}}, secondOrder);
    buildSystem(mesh.get());
    std::vector<double> built;
    ASSERT_EQ(matrixfiles::readVectorBinary("load_vector", built), matrixfiles::ReadResult::OK);
    matrix::MatrixProfile profile(static_cast<int>(built.size()));
    profile.setGlobalMatrixProfile(mesh->elementSet.get());
    const std::optional<std::vector<double>> alone = profile.assembleRhsVector();
    ASSERT_TRUE(alone.has_value());
    ASSERT_EQ(alone->size(), built.size());
    EXPECT_EQ(std::memcmp(alone->data(), built.data(), built.size() * sizeof(double)), 0);
  }
}
