/*
 * Checks sorting and lookup in a node set, the state of a single node, and the variables a
 * potential carries. The sort tests build sets in which coordinates, potential and variable number
 * all follow from the id, so a node whose parts were separated by the sort is noticed. Lookup by
 * findNode is compared on ids in ascending order, in the random trials after sortNodes has run. A
 * repeated id makes sortNodes throw a refusal instead of returning.
 */
#include "core/mesh/NodeSet.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

using fem::Node;
using fem::NodeSet;
using fem::Potential;
using fem::Variable;

namespace {

// A node set with the given ids; node i gets coordinates (id, 2 id, -id) and a
// potential whose one variable is numbered id, so each can be traced.
NodeSet makeSet(const std::vector<int>& ids) {
  // The constructor is given the count alone, and the array is attached in the next step; both
  // must have the same size.
  NodeSet set(static_cast<int>(ids.size()));
  set.nodes = std::make_unique<Node[]>(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    set.nodes[i].initialize(ids[i], ids[i], 2.0 * ids[i], -ids[i]);
    set.nodes[i].potential = std::make_unique<Potential>();
    set.nodes[i].potential->setVariables(Variable::SCALAR_UNKNOWN, ids[i], 1.0);
  }
  return set;
}

}  // namespace

TEST(NodeSet, SortMatchesStdSortAndMovesEachNodeWhole) {
  // The fixed seed repeats the same trials on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(12345);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = static_cast<int>(random() % 60);
    std::vector<int> pool(400);
    // The pool holds 400 distinct ids from -500 to 697 in steps of 3. Being distinct, they cannot
    // trigger the refusal for repeated ids, and the steps leave gaps for the lookup below.
    for (int i = 0; i < 400; ++i) pool[i] = i * 3 - 500;
    std::shuffle(pool.begin(), pool.end(), random);
    std::vector<int> ids(pool.begin(), pool.begin() + n);
    if (trial == 0) std::sort(ids.begin(), ids.end());                       // already sorted
    if (trial == 1) std::sort(ids.begin(), ids.end(), std::greater<int>());  // descending

    NodeSet set = makeSet(ids);
    std::vector<const Potential*> potentialOf(ids.size());
    // The addresses are noted before the sort, because afterwards they are the proof that each
    // potential travelled with its own node.
    for (int i = 0; i < n; ++i) potentialOf[i] = set.nodes[i].potential.get();
    std::vector<std::pair<int, const Potential*>> expected;
    for (int i = 0; i < n; ++i) expected.emplace_back(ids[i], potentialOf[i]);
    // Pairs compare by id first, and as the ids are distinct the pointers never decide the order.
    std::sort(expected.begin(), expected.end());

    set.sortNodes();

    for (int i = 0; i < n; ++i) {
      const Node& node = set.nodes[i];
      ASSERT_EQ(node.id, expected[i].first);
      EXPECT_EQ(node.potential.get(), expected[i].second);  // ownership moved, nothing copied
      EXPECT_EQ(node.x, node.id);
      EXPECT_EQ(node.y, 2.0 * node.id);
      EXPECT_EQ(node.potential->findVariable(Variable::SCALAR_UNKNOWN)->number(), node.id);
    }

    // findNode against std::lower_bound for stored ids, gaps and both ends.
    std::vector<int> sorted;
    for (auto& e : expected) sorted.push_back(e.first);
    // The wanted ids reach past both ends of the pool: -510 lies below every stored id and gives
    // place 0, 710 lies above them all and gives -1.
    for (int wanted = -510; wanted <= 710; wanted += 1) {
      const auto lb = std::lower_bound(sorted.begin(), sorted.end(), wanted);
      // The lookup returns the place of the first id not less than the wanted one, so a result
      // other than -1 does not mean that the id is present. For n = 0 the range is 0 to -1 and the
      // answer is -1.
      const int want = lb == sorted.end() ? -1 : static_cast<int>(lb - sorted.begin());
      ASSERT_EQ(set.findNode(0, n - 1, wanted), want) << "n=" << n << " id=" << wanted;
    }
  }
}

TEST(NodeSet, FindNodeOnEmptyOrInvalidRangeIsNotFound) {
  NodeSet empty(0);
  EXPECT_EQ(empty.findNode(0, -1, 5), -1);
  NodeSet withoutArray(3);
  EXPECT_EQ(withoutArray.findNode(0, 2, 5), -1);
  NodeSet set = makeSet({10, 20, 30});
  EXPECT_EQ(set.findNode(0, 2, 10), 0);
  EXPECT_EQ(set.findNode(0, 2, 5), 0);
  // 15 is not stored; the first id not below it is 20, at place 1.
  EXPECT_EQ(set.findNode(0, 2, 15), 1);
  EXPECT_EQ(set.findNode(0, 2, 31), -1);
  // Places before the start of the range are not considered: 10 sits at place 0, so the answer is
  // the range's first place, which holds 20.
  EXPECT_EQ(set.findNode(1, 2, 10), 1);
  EXPECT_EQ(set.findNode(0, 3, 10), -1);  // last beyond the array
}

TEST(NodeSet, RepeatedIdIsReportedWithTheMeshErrorCode) {
  // The id reported is the one whose second appearance comes first.
  const std::vector<std::pair<std::vector<int>, int>> cases = {
      {{4, 9, 4}, 4}, {{4, 4}, 4}, {{1, 2, 3, 7, 5, 7}, 7}, {{5, 3, 9, 3, 5}, 3},
      {{8, 6, 6, 8}, 6}, {{9, 8, 7, 9, 8}, 9}, {{1, 2, 3, 4, 4}, 4}};
  // In {5, 3, 9, 3, 5} the second 3 stands at index 3 and the second 5 at index 4, so 3 is
  // reported although 5 appeared first.
  for (const auto& [ids, repeated] : cases) {
    NodeSet set = makeSet(ids);
    // If nothing is thrown the code stays 0 and the comparison with 3 fails, so a missing refusal
    // cannot go unnoticed.
    int code = 0;
    std::string reason;
    try {
      set.sortNodes();
    } catch (const utility::RunRefusal& refusal) {
      code = refusal.code();
      reason = refusal.what();
    }
    EXPECT_EQ(code, 3);
    EXPECT_EQ(reason, "**** Node No." + std::to_string(repeated) + " is input in double ****");
  }  // the partly sorted set is destroyed here without a double free or leak
}

TEST(NodeSet, OneNodeIsLeftAlone) {
  NodeSet set = makeSet({42});
  const Potential* before = set.nodes[0].potential.get();
  set.sortNodes();
  EXPECT_EQ(set.nodes[0].id, 42);
  EXPECT_EQ(set.nodes[0].potential.get(), before);
}

TEST(Node, ConstructorsInitializeAndFlags) {
  const double xyz[3] = {1.0, 2.0, 3.0};
  const Node nodes[] = {Node(), Node(7), Node(xyz), Node(1.0, 2.0, 3.0), Node(7, xyz), Node(7, 1.0, 2.0, 3.0)};
  const int ids[] = {0, 7, 0, 0, 7, 7};
  const double xs[] = {0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nodes[i].id, ids[i]);
    EXPECT_EQ(nodes[i].x, xs[i]);
    // The points used have x = 1 and z = 3, or both zero, so z can be checked from the table of x
    // values.
    EXPECT_EQ(nodes[i].z, 3.0 * xs[i]);
    EXPECT_EQ(nodes[i].nodeType, 0);
    EXPECT_EQ(nodes[i].potential, nullptr);
    EXPECT_EQ(nodes[i].master, nullptr);
  }
  Node node(1);
  Node other(2);
  node.setFlag(Node::potentialGiven);
  node.setFlag(Node::onPotentialGivenPlane);
  // The second flag is added to the first, so nodeType holds the bits of both.
  EXPECT_EQ(node.nodeType, 0x44);
  node.master = &other;
  node.potential = std::make_unique<Potential>();
  node.initialize(5, 1.0, 1.0, 1.0);
  EXPECT_EQ(node.nodeType, 0);
  EXPECT_EQ(node.master, &other);           // kept
  EXPECT_NE(node.potential, nullptr);       // kept
  // Equality looks at the id: this node is at (1, 1, 1) and Node(5) at the origin, yet they
  // compare equal.
  EXPECT_TRUE(node == Node(5));
  EXPECT_TRUE(node != Node(6));
}

TEST(Node, ToStringIsBoundedTo99Characters) {
  EXPECT_EQ(Node(12, 1.0, -2.5, 3.125).toString(), "Node ID = 12: 1.00, -2.50, 3.12\n");
  const std::string huge = Node(1, 1e300, 0.0, 0.0).toString();
  // Written with two decimals, 1e300 needs 301 digits before the point, so the text has to be cut.
  EXPECT_EQ(huge.size(), 99u);
  EXPECT_EQ(huge.substr(0, 20), "Node ID = 1: 1000000");
  EXPECT_EQ(huge.find('\n'), std::string::npos);  // cut before the line end
}

TEST(Potential, VariablesKeepOrderAndFirstNumber) {
  Potential potential;
  EXPECT_EQ(potential.findVariable(Variable::SCALAR_UNKNOWN), nullptr);
  potential.setVariables(Variable::SCALAR_UNKNOWN, 3, 1.0);
  // Setting a type that is already there replaces its value, 1.0 by 2.0, but keeps the number 3
  // and adds no second entry.
  potential.setVariables(Variable::SCALAR_UNKNOWN, 7, 2.0);
  ASSERT_EQ(potential.no_variables(), 1);
  EXPECT_EQ(potential.findVariable(Variable::SCALAR_UNKNOWN)->number(), 3);
  EXPECT_EQ(potential.findVariable(Variable::SCALAR_UNKNOWN)->value, 2.0);

  Potential structural;
  structural.setVariables(Variable::DISPLACEMENT_Z_UNKNOWN, 30, 1.0);
  structural.setVariables(Variable::DISPLACEMENT_X_UNKNOWN, 10, 1.0);
  structural.setVariables(Variable::DISPLACEMENT_Y_UNKNOWN, 20, 1.0);
  int out[5] = {0, 0, 0, 0, 0};
  // The numbers come out in the order x, y, z although they were set as z, x, y. Writing starts at
  // index 1, and the result 4 is the index after the last one written.
  EXPECT_EQ(structural.setStructuralUnknownDOFNumbers(1, out), 4);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 20);
  EXPECT_EQ(out[3], 30);
  // No SCALAR_GIVEN variable was set, so the position passed in, 0, comes back unchanged.
  EXPECT_EQ(structural.setPotentialNumber(Variable::SCALAR_GIVEN, 0, out), 0);

  for (const Variable& v : {Variable(), Variable(4), Variable(4, Variable::SCALAR_GIVEN)}) EXPECT_EQ(v.value, 1.0);
  EXPECT_EQ(Variable().type, Variable::SCALAR_UNKNOWN);
  EXPECT_EQ(Variable().number(), 0);
}
