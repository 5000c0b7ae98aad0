// Scalar numbering: given values from the sources, then dense free numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MeshBuilders.h"
#include "ScalarProblems.h"
#include "TestSupport.h"
#include "core/io/Logs.h"
#include "core/mesh/NodeSet.h"

using fem::PotentialSource;
using fem::Variable;
using namespace scalarproblems;

namespace {

using V = fem::VolumeElementType;
using S = fem::SurfaceElementType;

class UnknownNumbering : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }

  // Two unit cubes along x (nodes 1-12: x = 0, 1, 2), a quadrilateral of
  // property 11 on x = 0, one of property 12 on x = 1 (inside) and a
  // quadrilateral of property 13 on nodes 21-24 that no volume element has.
  std::unique_ptr<fem::Mesh> twoCubes() {
    std::vector<meshbuilders::NodeSpec> nodes;
    int id = 1;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) nodes.push_back({id++, double(i), double(j), double(k)});
    for (int n = 0; n < 4; ++n) nodes.push_back({21 + n, 5.0 + n % 2, double(n / 2), 0.0});
    return meshbuilders::buildMesh(
        nodes, {{&V::HEXA_N8E12, {1, 2, 5, 4, 7, 8, 11, 10}}, {&V::HEXA_N8E12, {2, 3, 6, 5, 8, 9, 12, 11}}},
        {{&S::QUAD_N4E4, {1, 4, 10, 7}, 11}, {&S::QUAD_N4E4, {2, 5, 11, 8}, 12}, {&S::QUAD_N4E4, {21, 22, 24, 23}, 13}});
  }

  static const fem::Node& node(const fem::Mesh& mesh, int id) {
    return mesh.nodeSet->nodes[mesh.nodeSet->findNode(0, mesh.nodeSet->no_nodes - 1, id)];
  }
  static const Variable* variable(const fem::Mesh& mesh, int id, Variable::VARIABLE_TYPE type) {
    const fem::Node& n = node(mesh, id);
    return n.potential ? n.potential->findVariable(type) : nullptr;
  }

  testsupport::ScratchDir scratch;
};

// Free numbers go first to the surface-element nodes that volume elements
// also hold, in surface-element order, then to the other volume nodes.
TEST_F(UnknownNumbering, SurfaceNodesOfVolumesComeFirstAndSurfaceOnlyNodesAreNeverNumbered) {
  resetRun(1, 1.0, {11, 12, 13});
  setSources({});
  auto mesh = twoCubes();
  mesh->defineMesh();
  matrix::SystemMatrices numbering;
  numbering.defineUnknown(mesh->elementSet.get());
  EXPECT_EQ(numbering.no_unknowns, 12);
  const int expected[][2] = {{1, 1}, {4, 2}, {10, 3}, {7, 4}, {2, 5}, {5, 6}, {11, 7}, {8, 8},
                             {3, 9}, {6, 10}, {9, 11}, {12, 12}};
  for (const auto& e : expected) {
    const Variable* v = variable(*mesh, e[0], Variable::SCALAR_UNKNOWN);
    ASSERT_NE(v, nullptr) << e[0];
    EXPECT_EQ(v->number(), e[1]) << e[0];
    EXPECT_EQ(v->value, 1.0);
  }
  for (int id = 21; id <= 24; ++id) EXPECT_FALSE(node(*mesh, id).potential) << id;
}

// Surfaces give their nodes their values; a listed node without a value
// list gets 1.0 and is marked given. Each source and listed entry takes the
// next given number.
TEST_F(UnknownNumbering, SurfacesGiveTheirValuesAndListedNodesDefaultToOne) {
  resetRun(1, 1.0, {11, 12});
  setSources({{PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {6, 3}},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 40.0},
              {PotentialSource::POTENTIAL_GIVEN_SURFACE, 12, 60.0}});
  auto mesh = twoCubes();
  mesh->defineMesh();
  utility::Checker log;  // the check log of this directory
  matrix::SystemMatrices numbering;
  numbering.defineUnknown(mesh->elementSet.get());
  EXPECT_EQ(numbering.no_givenPotentials, 4);  // two listed nodes, two surfaces
  EXPECT_EQ(variable(*mesh, 6, Variable::SCALAR_GIVEN)->value, 1.0);
  EXPECT_EQ(variable(*mesh, 1, Variable::SCALAR_GIVEN)->value, 40.0);
  EXPECT_TRUE(node(*mesh, 3).hasFlag(fem::Node::potentialGiven));
  EXPECT_EQ(variable(*mesh, 3, Variable::SCALAR_GIVEN)->value, 1.0);
  EXPECT_EQ(variable(*mesh, 4, Variable::SCALAR_GIVEN)->value, 40.0);
  EXPECT_EQ(variable(*mesh, 5, Variable::SCALAR_GIVEN)->value, 60.0);
  EXPECT_EQ(variable(*mesh, 5, Variable::SCALAR_GIVEN)->number(), 4);
  // Free: the 4 nodes at x = 2 but nodes 3 and 6.
  EXPECT_EQ(numbering.no_unknowns, 2);
  utility::Checker::flushFile();
  EXPECT_NE(testsupport::readFile("check").find(
                "POTENTIAL_SURFACE source(series=2, SMAT=11): matched surface elements=1, unique nodes=4, "
                "value= 4.000000e+01\n"),
            std::string::npos);
}

// Three fixed faces of a cube meet at node 1 and pairwise along three edges:
// each shared node takes the value halfway between the lowest and highest of
// its faces, in any order of the sources, and one warning names the first.
TEST_F(UnknownNumbering, NodesWhereFixedFacesMeetTakeTheValueHalfwayWhateverTheOrder) {
  const std::vector<std::pair<int, double>> faces = {{11, 10.0}, {12, 20.0}, {13, 70.0}};
  const std::map<int, double> expected = {{1, 40.0}, {5, 15.0}, {4, 40.0}, {2, 45.0},
                                          {8, 10.0}, {6, 20.0}, {3, 70.0}};
  std::vector<int> order = {0, 1, 2};
  do {
    resetRun(1, 1.0, {11, 12, 13});
    std::vector<SourceSpec> sources;
    for (int f : order)
      sources.push_back({PotentialSource::POTENTIAL_GIVEN_SURFACE, faces[f].first, faces[f].second});
    setSources(sources);
    auto mesh = meshbuilders::buildMesh(
        {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0},
         {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}},
        {{&V::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {{&S::QUAD_N4E4, {1, 4, 8, 5}, 11}, {&S::QUAD_N4E4, {1, 2, 6, 5}, 12}, {&S::QUAD_N4E4, {1, 2, 3, 4}, 13}});
    mesh->defineMesh();
    utility::Checker log;
    matrix::SystemMatrices numbering;
    numbering.defineUnknown(mesh->elementSet.get());
    for (const auto& [id, value] : expected)
      EXPECT_EQ(variable(*mesh, id, Variable::SCALAR_GIVEN)->value, value) << id;
    EXPECT_EQ(numbering.no_unknowns, 1);  // node 7
    utility::Checker::flushFile();
    const auto series = [&](int f) {
      return std::to_string(std::find(order.begin(), order.end(), f) - order.begin() + 1);
    };
    EXPECT_NE(testsupport::readFile("check").find(
                  "WARNING: 4 nodes are held by fixed-value surfaces of different values (where the surfaces meet); "
                  "each takes the value halfway between the lowest and the highest: the first, node 1, takes 40 "
                  "between 10 of fixed-value source " + series(0) + " (surface SMAT_ID 11) and 70 of fixed-value "
                  "source " + series(2) + " (surface SMAT_ID 13)\n"),
              std::string::npos);
  } while (std::next_permutation(order.begin(), order.end()));
}

// Far-boundary rule: boundary nodes without a given value stay at 0 with no
// variable; without the rule they are free.
TEST_F(UnknownNumbering, FarBoundaryNodesGetNoVariable) {
  for (int rule : {0, 1}) {
    resetRun(1, 1.0, {});
    conditions.FAR_BOUNDARY_CONDITION = rule;
    setSources({});
    meshbuilders::Box box;
    box.nx = box.ny = box.nz = 2;
    auto mesh = meshbuilders::buildBox(box);
    mesh->defineMesh();
    matrix::SystemMatrices numbering;
    numbering.defineUnknown(mesh->elementSet.get());
    EXPECT_EQ(numbering.no_unknowns, rule == 1 ? 1 : 27) << rule;
  }
}

// A node and its master share one number, whichever is met first.
TEST_F(UnknownNumbering, NodesSharingAMasterShareTheirNumber) {
  resetRun(1, 1.0, {});
  setSources({});
  auto mesh = twoCubes();
  mesh->defineMesh();
  fem::Node* slave = &mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, 1)];
  fem::Node* master = &mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, 3)];
  slave->master = master;
  matrix::SystemMatrices numbering;
  numbering.defineUnknown(mesh->elementSet.get());
  EXPECT_EQ(numbering.no_unknowns, 11);
  EXPECT_EQ(variable(*mesh, 1, Variable::SCALAR_UNKNOWN)->number(),
            variable(*mesh, 3, Variable::SCALAR_UNKNOWN)->number());
}

// A node's line of the listing as printf writes it: the reference the
// listing is held to.
std::string printfListingLine(const fem::Node& n) {
  char line[1200];
  std::snprintf(line, sizeof line, "   %5d:", n.id);
  std::string text = line;
  for (const Variable& v : n.potential->variables) {
    std::snprintf(line, sizeof line, "%s   %6d   %5.1f",
                  v.type == Variable::SCALAR_GIVEN ? "    PHI_NODE_GIVEN    " : "    PHI_NODE          ", v.number(),
                  v.value);
    text += line;
  }
  return text + "\n";
}

// What the output log holds after the listing's head line.
std::string listingInLog() {
  const std::string output = testsupport::readFile("output");
  const std::string head = "      No.   name         position     coefficient \n";
  const std::size_t at = output.find(head);
  return at == std::string::npos ? "(no listing head in the log)" : output.substr(at + head.size());
}

// The node listing writes each value as "%5.1f" would, however the values
// repeat or alternate, the long ones included.
TEST_F(UnknownNumbering, NodeListingWritesEachValueAsPrintfWould) {
  auto mesh = twoCubes();
  const double values[] = {1.0,  1.0, 40.0, 40.0, -0.0,      0.0, 1e300, 1e300,
                           2.25, 1.0, -1e20, 7.05, 1.0, 12345.678, 0.5, 1.0};
  std::string expected;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    fem::Node& n = mesh->nodeSet->nodes[i];
    n.potential = std::make_unique<fem::Potential>();
    const double value = values[static_cast<std::size_t>(i) % (sizeof values / sizeof values[0])];
    const bool given = i % 3 == 1;
    n.potential->setVariables(given ? Variable::SCALAR_GIVEN : Variable::SCALAR_UNKNOWN, i + 1, value);
    if (i % 4 == 2) n.potential->setVariables(Variable::SCALAR_GIVEN, 100 + i, 1.0);
    expected += printfListingLine(n);
  }
  {
    utility::Outputter outputter;
    matrix::SystemMatrices().printPotentialInfo(mesh->nodeSet.get());
  }
  EXPECT_EQ(listingInLog(), expected + "\n\n");
}

// A listing of many times the log's piece: every line whole and in order,
// ids and numbers of every width (wider than their places, negative) among
// them, a node without variables left out.
TEST_F(UnknownNumbering, LongNodeListingWritesEveryLineAsPrintfWould) {
  constexpr int count = 20000;
  fem::NodeSet nodes(count);
  nodes.nodes = std::make_unique<fem::Node[]>(count);
  const int ids[] = {1, 99999, 100000, 123456789, -5, 2147483647};
  const double values[] = {1.0, 40.0, -1e300, 0.25};
  std::string expected;
  for (int i = 0; i < count; ++i) {
    fem::Node& n = nodes.nodes[i];
    n.id = i % 7 == 6 ? ids[(i / 7) % 6] : i + 1;
    if (i % 11 == 5) continue;  // no variables: not listed
    n.potential = std::make_unique<fem::Potential>();
    const double value = values[static_cast<std::size_t>(i / 3) % 4];
    n.potential->setVariables(i % 5 == 0 ? Variable::SCALAR_GIVEN : Variable::SCALAR_UNKNOWN,
                              i % 13 == 0 ? 10000000 + i : i, value);
    if (i % 9 == 4) n.potential->setVariables(Variable::SCALAR_GIVEN, -i, 1e300);
    expected += printfListingLine(n);
  }
  ASSERT_GT(expected.size(), std::size_t{20} * 65536);
  {
    utility::Outputter outputter;
    matrix::SystemMatrices().printPotentialInfo(&nodes);
  }
  EXPECT_EQ(listingInLog(), expected + "\n\n");
}

}  // namespace
