// The node-pair conductances in the conduction matrix, the completed rows
// and summaries, the failures, and the two reports.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "thermal_analysis/InterfaceConductances.h"
#include "thermal_network/CoupledSystemRows.h"

using config::InterfaceThermalResistanceNodePairRow;
using config::InterfaceThermalResistanceSpec;
using config::InterfaceThermalResistanceSummary;

namespace {

// Twelve nodes (ids 1..12); node i has unknown i, so its equation is i - 1.
std::unique_ptr<fem::Mesh> numberedMesh() {
  // The node count matters to the tests below: they build systems of 12 equations and address
  // nodes up to id 12, so a different box shape would break their ids and messages.
  meshbuilders::Box box;
  box.nx = 2;
  auto mesh = meshbuilders::buildBox(box);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    fem::Node& node = mesh->nodeSet->nodes[i];
    node.potential = std::make_unique<fem::Potential>();
    // The unknown's number is the node id, counted from 1, while matrix rows count from 0. Node 5
    // therefore lands in equation 4 and node 12 in equation 11.
    node.potential->setVariables(fem::Variable::SCALAR_UNKNOWN, node.id, 1.0);
  }
  return mesh;
}

// Leaves the face matrix row empty, which makes the pair a lumped one: g alone couples the two
// nodes. The equation ids are left for the assembly to fill in.
config::InterfaceThermalResistanceNodePairRow pair(const std::string& name, int original, int duplicate, double g) {
  config::InterfaceThermalResistanceNodePairRow row;
  row.coupling_name = name;
  row.original_node_id = original;
  row.duplicate_node_id = duplicate;
  row.node_pair_conductance = g;
  return row;
}

// Counts and totals stay at their defaults, so a value found there after assembly was put there by
// the assembly. The texts set here reappear in the CSV rows of the last test.
config::InterfaceThermalResistanceSummary summary(const std::string& name) {
  config::InterfaceThermalResistanceSummary s;
  s.coupling_name = name;
  s.mode = "h";
  s.split_side = "side_b";
  s.assembly = "shared_node_pair_lumped";
  return s;
}

// The single spec is not named after any coupling used here, so a failure message built with it
// names the coupling but lists no property ids.
const std::vector<config::InterfaceThermalResistanceSpec> kSpecs(1);

TEST(InterfaceConductances, TwoPairsOfOneFace) {
  auto mesh = numberedMesh();
  thermal_network::CoupledSystemRows matrix(12);
  // Both pairs belong to one coupling and share no node. They give equations 4 and 9 for the first
  // pair and 5 and 10 for the second, so each diagonal entry receives exactly one conductance.
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs = {pair("fit", 5, 10, 10.0),
                                                                      pair("fit", 6, 11, 10.0)};
  // The second summary has no pair of its name. It checks that such a coupling still gets a
  // result: no pairs and an infinite resistance.
  std::vector<config::InterfaceThermalResistanceSummary> summaries = {summary("fit"), summary("idle")};
  std::string error;
  ASSERT_TRUE(
      thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 12, &matrix, pairs, summaries, error))
      << error;
  for (int d : {4, 9, 5, 10}) EXPECT_EQ(matrix.at(d, d), 10.0);
  EXPECT_EQ(matrix.at(4, 9), -10.0);
  EXPECT_EQ(matrix.at(9, 4), -10.0);
  EXPECT_EQ(matrix.at(5, 10), -10.0);
  EXPECT_EQ(matrix.at(10, 5), -10.0);
  // A row sum of zero means that a uniform temperature drives no heat through the interface. Each
  // row here holds 10 and -10, so the comparison can be exact.
  for (double sum : matrix.rowSums()) EXPECT_EQ(sum, 0.0);
  EXPECT_EQ(pairs[0].original_equation_id, 4);
  EXPECT_EQ(pairs[0].duplicate_equation_id, 9);
  EXPECT_EQ(summaries[0].assembled_node_pair_count, 2);
  EXPECT_EQ(summaries[0].total_conductance, 20.0);
  // The two pairs act in parallel: 10 + 10 = 20, and the resistance is 1 / 20 = 0.05.
  EXPECT_EQ(summaries[0].equivalent_resistance, 0.05);
  EXPECT_EQ(summaries[1].assembled_node_pair_count, 0);
  EXPECT_TRUE(std::isinf(summaries[1].equivalent_resistance));

  // Without a matrix the rows are completed all the same.
  pairs[0].original_equation_id = -1;
  ASSERT_TRUE(
      thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 12, nullptr, pairs, summaries, error));
  EXPECT_EQ(pairs[0].original_equation_id, 4);
  // The same summaries went through a second assembly, yet the total is 20 and not 40: totals are
  // computed afresh on each call, not added to what the summary already holds.
  EXPECT_EQ(summaries[0].total_conductance, 20.0);
}

// A face with mid-side nodes: three node pairs (1/2, 3/4, 5/6 -> equations
// 0..5) carrying the rows of a symmetric face matrix whose first row sums
// to a negative weight. Stamped, the matrix holds G at the original and at
// the duplicate blocks and -G across them, the interface energy
// sum G_kl (T_a - T_b)_k (T_a - T_b)_l; rows sum to zero.
TEST(InterfaceConductances, AFaceWithMidSideNodesStampsItsFaceMatrix) {
  auto mesh = numberedMesh();
  // The row sums are -0.5, 5.5 and 6, which add up to 11. All entries are exact binary fractions,
  // so the stamped values and the zero row sums can be compared without a tolerance.
  const double g[3][3] = {{1.0, -2.0, 0.5}, {-2.0, 6.0, 1.5}, {0.5, 1.5, 4.0}};
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
  for (int k = 0; k < 3; ++k) {
    pairs.push_back(pair("fit", 2 * k + 1, 2 * k + 2, g[k][0] + g[k][1] + g[k][2]));
    pairs.back().face_index = 7;
    // Row k holds the coupling of pair k with each pair of the face, in the order the pairs are
    // pushed. The shared face index is what ties the three rows into one matrix.
    pairs.back().face_matrix_row.assign(g[k], g[k] + 3);
  }
  // The first weight is -0.5. A lumped pair with a negative conductance is refused, as the failure
  // cases below show, so the face matrix must be what makes it acceptable.
  ASSERT_LT(pairs[0].node_pair_conductance, 0.0);  // a negative face weight is no fault here
  thermal_network::CoupledSystemRows matrix(12);
  std::vector<config::InterfaceThermalResistanceSummary> summaries = {summary("fit")};
  std::string error;
  ASSERT_TRUE(
      thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 12, &matrix, pairs, summaries, error))
      << error;
  // Original nodes take the even equations and duplicates the odd ones. For k = 0 and l = 1, G is
  // -2: entries (0, 2) and (1, 3) hold -2, while (0, 3) and (1, 2) hold 2.
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(matrix.at(2 * k, 2 * l), g[k][l]);
      EXPECT_EQ(matrix.at(2 * k + 1, 2 * l + 1), g[k][l]);
      EXPECT_EQ(matrix.at(2 * k, 2 * l + 1), -g[k][l]);
      EXPECT_EQ(matrix.at(2 * k + 1, 2 * l), -g[k][l]);
    }
  for (double sum : matrix.rowSums()) EXPECT_EQ(sum, 0.0);
  EXPECT_EQ(summaries[0].assembled_node_pair_count, 3);
  EXPECT_DOUBLE_EQ(summaries[0].total_conductance, 11.0);

  // A face whose rows do not make a square matrix, or hold a NaN, is refused.
  for (auto change : std::vector<std::function<void()>>{[&] { pairs[2].face_matrix_row.pop_back(); },
                                                        [&] { pairs[1].face_matrix_row[0] = NAN; },
                                                        [&] { pairs[2].face_index = 8; }}) {
    // Restores all three rows first, because each change damages the shared pairs and would
    // otherwise carry over into the next case. Moving the last pair to face 8 leaves face 7 with
    // two rows of three columns, and face 8 with one.
    for (int k = 0; k < 3; ++k) pairs[k].face_matrix_row.assign(g[k], g[k] + 3), pairs[k].face_index = 7;
    change();
    EXPECT_FALSE(thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 12, nullptr, pairs,
                                                                       summaries, error));
    EXPECT_EQ(error, "interface thermal resistance computed invalid node conductance.");
  }
}

TEST(InterfaceConductances, ZeroConductanceIsCountedButLeavesTheResistanceInfinite) {
  auto mesh = numberedMesh();
  thermal_network::CoupledSystemRows matrix(12);
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs = {pair("open", 1, 2, 0.0)};
  std::vector<config::InterfaceThermalResistanceSummary> summaries = {summary("open")};
  std::string error;
  ASSERT_TRUE(
      thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 12, &matrix, pairs, summaries, error));
  EXPECT_EQ(summaries[0].assembled_node_pair_count, 1);
  EXPECT_TRUE(std::isinf(summaries[0].equivalent_resistance));
  // The pair is counted in the summary, but its zero conductance adds no stored coupling to the
  // matrix.
  EXPECT_EQ(matrix.storedPairs(), 0u);
}

TEST(InterfaceConductances, FailuresStopAtTheFirstBadPair) {
  config::InterfaceThermalResistanceSpec fit;
  fit.name = "fit";
  fit.side_a_property_ids = {1};
  fit.side_b_property_ids = {2, 3};
  const std::vector<config::InterfaceThermalResistanceSpec> specs = {fit};
  // With a spec of the coupling's name, the message lists the property ids of both sides, several
  // ids being joined by semicolons.
  const std::string head = "interface thermal resistance 'fit' (side_a property ids 1, side_b property ids 2;3) node ";
  // The change is applied to a fresh mesh before assembly, so a case can spoil either the pair row
  // or the mesh.
  struct Case {
    config::InterfaceThermalResistanceNodePairRow row;
    std::function<void(fem::Mesh&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {pair("fit", 5, 99, 1.0), [](fem::Mesh&) {}, "interface thermal resistance missing original or duplicate node."},
      {pair("fit", 5, 10, 1.0),
       [](fem::Mesh& m) {
         fem::Node& node = m.nodeSet->nodes[4];  // id 5: a given temperature, no unknown
         node.potential = std::make_unique<fem::Potential>();
         // Replacing the potential removes the unknown that numberedMesh gave the node. A given
         // temperature and a missing potential are both refused, but with different reasons in the
         // message.
         node.potential->setVariables(fem::Variable::SCALAR_GIVEN, 1, 20.0);
       },
       head + "5 has no thermal unknown: it has a fixed temperature, and an interface cannot touch a "
              "fixed-temperature surface."},
      {pair("fit", 5, 12, 1.0), [](fem::Mesh& m) { m.nodeSet->nodes[11].potential.reset(); },
       head + "12 (the duplicate of node 5) has no thermal unknown: no element of the model gives it an unknown."},
      {pair("fit", 5, 10, NAN), [](fem::Mesh&) {}, "interface thermal resistance computed invalid node conductance."},
      {pair("fit", 5, 10, INFINITY), [](fem::Mesh&) {},
       "interface thermal resistance computed invalid node conductance."},
      {pair("fit", 5, 10, -1.0), [](fem::Mesh&) {}, "interface thermal resistance computed invalid node conductance."},
  };
  for (const Case& c : cases) {
    auto mesh = numberedMesh();
    c.change(*mesh);
    std::vector<config::InterfaceThermalResistanceNodePairRow> pairs = {c.row};
    std::vector<config::InterfaceThermalResistanceSummary> summaries = {summary("fit")};
    std::string error;
    EXPECT_FALSE(
        thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), specs, 12, nullptr, pairs, summaries, error));
    EXPECT_EQ(error, c.message);
  }
  // Equation numbers beyond the system are not thermal unknowns of it.
  auto mesh = numberedMesh();
  // Node 12 carries unknown number 12, but a system of 11 unknowns ends at number 11. Node 5 lies
  // within it, so the message is about the duplicate.
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs = {pair("fit", 5, 12, 1.0)};
  std::vector<config::InterfaceThermalResistanceSummary> summaries;
  std::string error;
  EXPECT_FALSE(
      thermal_analysis::assembleInterfaceThermalResistances(mesh.get(), kSpecs, 11, nullptr, pairs, summaries, error));
  EXPECT_EQ(error,
            "interface thermal resistance 'fit' node 12 (the duplicate of node 5) has no thermal unknown: its equation "
            "number 12 lies outside the system's 11 unknowns.");
  EXPECT_FALSE(
      thermal_analysis::assembleInterfaceThermalResistances(nullptr, kSpecs, 11, nullptr, pairs, summaries, error));
  EXPECT_EQ(error, "interface thermal resistance assembly requires a valid mesh.");
}

TEST(InterfaceConductances, ReportsWriteInfiniteResistanceAsInf) {
  testsupport::ScratchDir scratch;
  // The comma and the quotes force CSV quoting: the name is wrapped in quotes and each inner quote
  // is doubled. Unquoted, the comma would shift all later columns.
  config::InterfaceThermalResistanceSummary open = summary("open, \"a\"");
  open.side_a_property_ids = "1;2";
  open.side_b_property_ids = "3";
  config::InterfaceThermalResistanceSummary fit = summary("fit");
  fit.total_conductance = 20.0;
  fit.equivalent_resistance = 0.05;
  ASSERT_TRUE(thermal_analysis::writeInterfaceThermalResistanceSummaryCsv("summary.csv", {open, fit}));
  const std::string text = testsupport::readFile("summary.csv");
  // Compares the whole first line, so adding, renaming or reordering a column fails here.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "coupling_name,mode,split_side,assembly,side_a_property_ids,side_b_property_ids,interface_face_count,"
            "duplicated_node_count,assembled_node_pair_count,interface_area,h_equiv,area_resistance,"
            "layer_thermal_conductivity,layer_thickness,total_conductance,equivalent_resistance");
  EXPECT_NE(text.find("\"open, \"\"a\"\"\",h,side_b,shared_node_pair_lumped,1;2,3,0,0,0,"), std::string::npos);
  // The trailing newline pins these to the last two columns. The open summary was never assembled,
  // so its zero total and infinite resistance are the defaults.
  EXPECT_NE(text.find(",0.000000000000000e+00,inf\n"), std::string::npos);
  EXPECT_NE(text.find(",2.000000000000000e+01,5.000000000000000e-02\n"), std::string::npos);

  config::InterfaceThermalResistanceNodePairRow row = pair("fit", 5, 10, 2.5);
  row.face_index = 1;
  row.face_node_count = 4;
  ASSERT_TRUE(thermal_analysis::writeInterfaceThermalResistanceNodePairsCsv("pairs.csv", {row}));
  const std::string pairs = testsupport::readFile("pairs.csv");
  // The leading newline ties the match to the start of a row. After node ids 5 and 10, the -1
  // values are the equation ids of a row that no assembly has completed.
  EXPECT_NE(pairs.find("\nfit,,,1,0,0,0,0,5,10,-1,-1,0,4,"), std::string::npos);
  // Without a file name both writers report failure through their return value, even when there
  // are no rows to write.
  EXPECT_FALSE(thermal_analysis::writeInterfaceThermalResistanceNodePairsCsv(nullptr, {row}));
  EXPECT_FALSE(thermal_analysis::writeInterfaceThermalResistanceSummaryCsv(nullptr, {}));
}

}  // namespace
