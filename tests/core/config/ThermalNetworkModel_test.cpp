/*
 * Checks the path from named network nodes to equation numbers. The registry turns names into ids,
 * the model stores elements that refer to those ids, and the map's build step separates fixed
 * nodes from free ones and numbers the free ones. Storing an element checks nothing; a bad node or
 * a conflict in a fixed temperature shows up only when the map is built, as a false return with a
 * message.
 */
#include "core/config/ThermalNetworkModel.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace config;

namespace {

// Kinds that act on a single node are given -1 as node2 throughout these tests.
config::NetworkElement element(config::NetworkElementType type, int node1, int node2, double value) {
  config::NetworkElement e;
  e.type = type;
  e.node1 = node1;
  e.node2 = node2;
  e.value = value;
  return e;
}

// Registers the names in list order, so a name's position is its node id. This holds only while
// the names are distinct, because a repeated name gets its earlier id back and shifts those after
// it.
config::NetworkModel modelWithNodes(const std::vector<std::string>& names) {
  config::NetworkModel model;
  for (const std::string& name : names) model.nodes.getOrCreateNodeId(name);
  return model;
}

}  // namespace

TEST(NetworkNodeRegistry, IdsInOrderOfFirstUseAndCaseSensitiveNames) {
  config::NetworkNodeRegistry registry;
  EXPECT_EQ(registry.getOrCreateNodeId("a"), 0);
  EXPECT_EQ(registry.getOrCreateNodeId("b"), 1);
  EXPECT_EQ(registry.getOrCreateNodeId("a"), 0);
  EXPECT_EQ(registry.numNodes(), 2);
  EXPECT_EQ(registry.getOrCreateNodeId("A"), 2);
  // The empty string is a name like any other and takes the next free id.
  EXPECT_EQ(registry.getOrCreateNodeId(""), 3);
  EXPECT_EQ(registry.getNodeName(2), "A");
  EXPECT_EQ(registry.getNodeName(3), "");

  EXPECT_EQ(registry.findNodeId("zz"), -1);
  EXPECT_EQ(registry.numNodes(), 4);  // lookup does not register
  EXPECT_EQ(registry.findNodeId("b"), 1);

  // With four nodes the last id is 3, so 4 is the first one past the end.
  EXPECT_THROW(registry.getNodeName(4), std::out_of_range);
  EXPECT_THROW(registry.getNodeName(-1), std::out_of_range);

  registry.clear();
  EXPECT_EQ(registry.numNodes(), 0);
  EXPECT_EQ(registry.findNodeId("a"), -1);
  // Numbering restarts after a clear: b had id 1 before and now gets 0, so ids kept from before a
  // clear no longer name the same node.
  EXPECT_EQ(registry.getOrCreateNodeId("b"), 0);
}

TEST(NetworkModel, KeepsElementsInInsertionOrderWithoutChecksAndClears) {
  config::NetworkModel model = modelWithNodes({"x"});
  model.addElement(element(HEAT, 0, -1, 5.0));
  model.addElement(element(RTH, 7, 9, -1.0));  // ids and value are not checked
  ASSERT_EQ(model.elements.size(), 2u);
  EXPECT_EQ(model.elements[0].type, HEAT);
  EXPECT_EQ(model.elements[1].node1, 7);
  model.clear();
  EXPECT_TRUE(model.elements.empty());
  EXPECT_EQ(model.nodes.numNodes(), 0);
}

// Numbering worked out by hand: free nodes get local numbers in increasing
// node id, the offset is added, fixed and out-of-range nodes give -1.
TEST(ThermalNetworkDofMap, NumbersFreeNodesByIdAfterTheOffset) {
  struct Case {
    const char* what;
    std::vector<std::string> nodes;
    std::vector<config::NetworkElement> elements;
    int offset;
    std::vector<int> nodeByLocal;
    std::vector<int> localByNode;
    // Holds two entries more than there are nodes, one for id -1 and one past the end, so node id
    // is found at index id + 1.
    std::vector<int> equationByNode;  // for ids -1 .. n
  };
  // In the mixed case the TEMP elements fix nodes 3 and 0. Nodes 1 and 2 get local numbers 0 and
  // 1, and with offset 100 the equations 100 and 101.
  const std::vector<Case> cases = {
      {"empty model", {}, {}, 0, {}, {}, {-1, -1}},
      {"node 1 of 0..3 fixed", {"n0", "n1", "n2", "n3"}, {element(TEMP, 1, -1, 300.0)}, 10,
       {0, 2, 3}, {0, -1, 1, 2}, {-1, 10, -1, 11, 12, -1}},
      {"nodes without elements are all free", {"a", "b", "c"}, {}, 5,
       {0, 1, 2}, {0, 1, 2}, {-1, 5, 6, 7, -1}},
      // Elements refer to later-registered nodes; only TEMP fixes a node.
      {"mixed kinds, first and last fixed", {"hot", "mid", "amb", "cold"},
       {element(RTH, 0, 1, 2.0), element(TEMP, 3, -1, 20.0), element(HEAT, 1, -1, 50.0),
        element(GTH, 1, 2, 0.5), element(TEMP, 0, -1, 90.0), element(FEMH, 2, -1, 10.0)},
       100, {1, 2}, {-1, 0, 1, -1}, {-1, -1, 100, 101, -1, -1}},
      {"all fixed", {"a", "b"}, {element(TEMP, 1, -1, 1.0), element(TEMP, 0, -1, 2.0)}, 3,
       {}, {-1, -1}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    config::NetworkModel model = modelWithNodes(c.nodes);
    for (const config::NetworkElement& e : c.elements) model.addElement(e);
    config::ThermalNetworkDofMap map;
    std::string error;
    ASSERT_TRUE(map.build(model, c.offset, error)) << c.what << ": " << error;
    EXPECT_EQ(map.node_by_local_equation, c.nodeByLocal) << c.what;
    EXPECT_EQ(map.local_equation_by_node, c.localByNode) << c.what;
    EXPECT_EQ(map.numUnknowns(), static_cast<int>(c.nodeByLocal.size())) << c.what;
    EXPECT_EQ(map.getEquationOffset(), c.offset) << c.what;
    for (int id = -1; id <= static_cast<int>(c.nodes.size()); ++id) {
      EXPECT_EQ(map.equationId(id), c.equationByNode[id + 1]) << c.what << " node " << id;
      const int local = map.localEquationId(id);
      // For free nodes the two lookups must be inverses; fixed and out-of-range ids give -1 and
      // have no local number to look up.
      if (local >= 0) {
        EXPECT_EQ(map.nodeIdFromLocalEquation(local), id) << c.what;
      }
    }
    EXPECT_EQ(map.nodeIdFromLocalEquation(-1), -1) << c.what;
    // The count of unknowns is the first local number past the end; when all nodes are fixed it is
    // 0, so even 0 is rejected.
    EXPECT_EQ(map.nodeIdFromLocalEquation(map.numUnknowns()), -1) << c.what;
  }
}

TEST(ThermalNetworkDofMap, FixedTemperaturesAndTheirTolerance) {
  config::NetworkModel model = modelWithNodes({"a", "b"});
  model.addElement(element(TEMP, 0, -1, 300.0));
  // Doubles near 300 lie about 5.7e-14 apart, so this sum is a different number from 300 yet close
  // enough to be accepted as the same temperature.
  model.addElement(element(TEMP, 0, -1, 300.0 + 1e-13));
  config::ThermalNetworkDofMap map;
  std::string error;
  ASSERT_TRUE(map.build(model, 0, error));
  EXPECT_TRUE(map.isFixedNode(0));
  EXPECT_FALSE(map.isFixedNode(1));
  EXPECT_EQ(map.fixedTemperature(0), 300.0 + 1e-13);  // the second value is kept
  // A free or invalid node also reads as 0.0, so only isFixedNode can tell it from a node held at
  // zero.
  EXPECT_EQ(map.fixedTemperature(1), 0.0);
  EXPECT_EQ(map.fixedTemperature(-3), 0.0);
  EXPECT_EQ(map.fixedTemperatures().size(), 1u);
  EXPECT_EQ(map.localEquationId(0), -1);

  map.clear();
  EXPECT_EQ(map.numUnknowns(), 0);
  EXPECT_EQ(map.getEquationOffset(), 0);
  EXPECT_TRUE(map.fixedTemperatures().empty());
  // Node 1 was the only free node and had equation 0 until the clear.
  EXPECT_EQ(map.equationId(1), -1);
}

TEST(ThermalNetworkDofMap, RejectsTheFirstOffendingTemperatureElement) {
  struct Case {
    const char* what;
    std::vector<config::NetworkElement> elements;
    std::string message;
  };
  // Elements are checked in insertion order and the first bad TEMP element decides the message. In
  // the fifth case the RTH element with node 9 is passed over, and TEMP on node 5 is reported
  // before the conflict on node 1 is reached.
  const std::vector<Case> cases = {
      {"conflict", {element(TEMP, 1, -1, 300.0), element(TEMP, 1, -1, 301.0)},
       "conflicting fixed temperature for node 'Stator Core'."},
      {"just above the tolerance", {element(TEMP, 1, -1, 300.0), element(TEMP, 1, -1, 300.0 + 1e-11)},
       "conflicting fixed temperature for node 'Stator Core'."},
      {"negative node", {element(TEMP, -1, -1, 300.0)}, "fixed temperature element references invalid node."},
      {"node past the end", {element(TEMP, 2, -1, 300.0)}, "fixed temperature element references invalid node."},
      {"invalid node comes first",
       {element(RTH, 9, 9, 1.0), element(TEMP, 5, -1, 1.0), element(TEMP, 1, -1, 1.0), element(TEMP, 1, -1, 2.0)},
       "fixed temperature element references invalid node."},
      {"conflict comes first",
       {element(TEMP, 0, -1, 1.0), element(TEMP, 0, -1, 2.0), element(TEMP, 7, -1, 1.0)},
       "conflicting fixed temperature for node 'winding'."},
  };
  for (const Case& c : cases) {
    // Two nodes exist, with ids 0 and 1, so id 2 is already invalid, and a conflict on id 1 must
    // name 'Stator Core'.
    config::NetworkModel model = modelWithNodes({"winding", "Stator Core"});
    for (const config::NetworkElement& e : c.elements) model.addElement(e);
    config::ThermalNetworkDofMap map;
    std::string error;
    EXPECT_FALSE(map.build(model, 0, error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}
