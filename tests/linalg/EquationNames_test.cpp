// The one wording in which messages name an equation, and what an equation
// of a numbered mesh stands for in plane (x, y) and volume (x, y, z) models.
#include "linalg/EquationNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MeshBuilders.h"
#include "core/config/Conditions.h"
#include "core/elements/Potential.h"
#include "core/mesh/NodeSet.h"

using fem::Variable;

namespace {

using Numbers = std::vector<std::pair<Variable::VARIABLE_TYPE, int>>;  // (type, number) of a node's variables

// Nodes 10, 20, 30 ... on a line, each with its listed variables.
std::unique_ptr<fem::Mesh> numberedNodes(const std::vector<Numbers>& dofs) {
  std::vector<meshbuilders::NodeSpec> specs;
  // Numbers follow the position in the list: entry 0 becomes node 10 at x = 0, entry 2 becomes
  // node 30 at x = 2. The expected names below depend on this rule.
  for (size_t i = 0; i < dofs.size(); ++i) specs.push_back({10 * static_cast<int>(i + 1), 1.0 * i, 0.0, 0.0});
  auto mesh = meshbuilders::buildMesh(specs, {});
  for (size_t i = 0; i < dofs.size(); ++i) {
    // Looked up by node number, so the fixture does not rely on the mesh keeping the nodes in the
    // order of specs.
    fem::Node& node = mesh->nodeSet->nodes[mesh->nodeSet->indexOf(10 * static_cast<int>(i + 1))];
    node.potential = std::make_unique<fem::Potential>();
    // The value 1.0 is the same for every variable, since these tests look at types and numbers
    // only.
    for (const auto& [type, number] : dofs[i]) node.potential->setVariables(type, number, 1.0);
  }
  return mesh;
}

// The tests assign the global conditions.ANALYSIS_TYPE, which outlives a test body. The reset
// after each test keeps one test's analysis type from reaching the next.
class EquationNames : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
};

}  // namespace

TEST_F(EquationNames, AnEquationIsNamedByItsNumberAndWhatItStandsFor) {
  const struct {
    int equation;
    std::string standsFor, name;
  } cases[] = {
      {7, "node 3, displacement y", "equation 7 (node 3, displacement y)"},
      {12, "thermal network node 'coil'", "equation 12 (thermal network node 'coil')"},
      {1, "", "equation 1"},
  };
  // An empty description must also drop the parentheses: equation 1 with "" reads "equation 1",
  // not "equation 1 ()".
  for (const auto& c : cases) EXPECT_EQ(matrix::equationName(c.equation, c.standsFor), c.name);
}

TEST_F(EquationNames, AnUnknownIsNamedByItsNodeAndComponent) {
  const struct {
    int analysis;
    int node;
    Variable::VARIABLE_TYPE type;
    const char* name;
    int component;
  } cases[] = {
      {2, 3, Variable::DISPLACEMENT_X_UNKNOWN, "node 3, displacement x", 0},
      {2, 3, Variable::DISPLACEMENT_Y_UNKNOWN, "node 3, displacement y", 1},
      {2, 41, Variable::DISPLACEMENT_Z_UNKNOWN, "node 41, displacement z", 2},
      {1, 7, Variable::SCALAR_UNKNOWN, "node 7, temperature", -1},
      {0, 7, Variable::SCALAR_UNKNOWN, "node 7, potential", -1},
      // Given values are no equations.
      {1, 7, Variable::SCALAR_GIVEN, "", -1},
      {2, 3, Variable::DISPLACEMENT_X_GIVEN, "", -1},
      {2, 3, Variable::DISPLACEMENT_Y_GIVEN, "", -1},
      {2, 3, Variable::DISPLACEMENT_Z_GIVEN, "", -1},
  };
  // The analysis type is not an argument of unknownName, so it has to be set before the call. The
  // same node 7 and SCALAR_UNKNOWN read "temperature" under type 1 and "potential" under type 0.
  // Component -1 marks a type that is no displacement unknown, which covers scalars and given
  // displacements alike.
  for (const auto& c : cases) {
    conditions.ANALYSIS_TYPE = c.analysis;
    EXPECT_EQ(matrix::unknownName(c.node, c.type), c.name) << c.type;
    EXPECT_EQ(matrix::displacementComponent(c.type), c.component) << c.type;
  }
}

TEST_F(EquationNames, AnEquationOfANumberedMeshNamesTheNodeThatCarriesIt) {
  conditions.ANALYSIS_TYPE = 2;
  using V = Variable;
  // Plane: x, y per node; node 20's y is given (its running count 1 addresses no row).
  const auto plane = numberedNodes({{{V::DISPLACEMENT_X_UNKNOWN, 1}, {V::DISPLACEMENT_Y_UNKNOWN, 2}},
                                    {{V::DISPLACEMENT_X_UNKNOWN, 3}, {V::DISPLACEMENT_Y_GIVEN, 1}},
                                    {{V::DISPLACEMENT_X_UNKNOWN, 4}, {V::DISPLACEMENT_Y_UNKNOWN, 5}}});
  // Volume: x, y, z per node, numbered node after node.
  const auto xyz = [](int first) {
    // Three consecutive numbers per node: xyz(4) gives node 20 the equations 4, 5 and 6, so
    // equation 5 is its y displacement.
    return Numbers{{V::DISPLACEMENT_X_UNKNOWN, first}, {V::DISPLACEMENT_Y_UNKNOWN, first + 1},
                   {V::DISPLACEMENT_Z_UNKNOWN, first + 2}};
  };
  const auto volume = numberedNodes({xyz(1), xyz(4), xyz(7)});
  // Numbers that no unknown carries give an empty name instead of failing. The plane mesh has five
  // unknowns, so 6 is past its end; the volume mesh has nine, so 0 and 10 lie just outside on
  // either side. A null mesh is valid input too and names nothing.
  const struct {
    const fem::Mesh* mesh;
    int equation;
    const char* named;
  } cases[] = {
      {plane.get(), 1, "node 10, displacement x"},  {plane.get(), 2, "node 10, displacement y"},
      {plane.get(), 3, "node 20, displacement x"},  {plane.get(), 4, "node 30, displacement x"},
      {plane.get(), 5, "node 30, displacement y"},  {plane.get(), 6, ""},
      {volume.get(), 3, "node 10, displacement z"}, {volume.get(), 5, "node 20, displacement y"},
      {volume.get(), 7, "node 30, displacement x"}, {volume.get(), 9, "node 30, displacement z"},
      {volume.get(), 0, ""},                        {volume.get(), 10, ""},
      {nullptr, 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(matrix::describeEquation(c.mesh, c.equation), c.named) << c.equation;
}

TEST_F(EquationNames, AScalarEquationIsATemperatureInAThermalRunAndAPotentialOtherwise) {
  // Both nodes carry the number 1, but node 10's belongs to a given value and comes first. A
  // search by number alone would stop there, so the expected node 20 shows that the variable type
  // has to be matched as well.
  const auto mesh = numberedNodes({{{Variable::SCALAR_GIVEN, 1}}, {{Variable::SCALAR_UNKNOWN, 1}}});
  conditions.ANALYSIS_TYPE = 1;
  EXPECT_EQ(matrix::describeEquation(mesh.get(), 1), "node 20, temperature");
  conditions.ANALYSIS_TYPE = 0;
  EXPECT_EQ(matrix::describeEquation(mesh.get(), 1), "node 20, potential");
}
