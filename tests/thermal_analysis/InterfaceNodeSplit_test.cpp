// The interface node split: which interface resistances are refused and why, the
// duplicated nodes and their ids, which elements and group faces take the
// duplicates, and that every node holder points into the new node array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "InterfaceTestMeshes.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

using config::InterfaceThermalResistanceNodePairRow;
using config::InterfaceThermalResistanceNodeSplitRow;
using config::InterfaceThermalResistanceSpec;
using config::InterfaceThermalResistanceSummary;
using meshbuilders::Box;
using meshbuilders::Cells;

namespace {

config::InterfaceThermalResistanceSpec spec(const std::string& name, std::vector<int> a, std::vector<int> b) {
  config::InterfaceThermalResistanceSpec s;
  s.name = name;
  s.side_a_property_ids = std::move(a);
  s.side_b_property_ids = std::move(b);
  s.mode = "h";
  s.h = 100.0;
  return s;
}

struct Split {
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
  std::vector<config::InterfaceThermalResistanceNodeSplitRow> splits;
  std::vector<config::InterfaceThermalResistanceSummary> summaries;
  std::string error;
  bool ok = false;
};

Split split(fem::Mesh* mesh, const std::vector<config::InterfaceThermalResistanceSpec>& specs,
            std::map<std::string, config::ThermalSurfaceGroup>* groups = nullptr) {
  Split s;
  s.ok = thermal_analysis::prepareInterfaceThermalResistanceNodeSplits(mesh, specs, groups, s.pairs, s.splits,
                                                                       s.summaries, s.error);
  return s;
}

// Every node pointer of the mesh lies in its node array and carries the id
// it stood for.
void expectPointersIntoNodeArray(const fem::Mesh& mesh) {
  const fem::Node* first = mesh.nodeSet->nodes.get();
  const fem::Node* last = first + mesh.nodeSet->no_nodes;
  const auto inside = [&](const fem::Node* node) { return node >= first && node < last; };
  for (const fem::VolumeElement& e : mesh.elementSet->volumeElements)
    for (const fem::Node* node : e.nodes) EXPECT_TRUE(inside(node)) << "element " << e.id;
  for (const fem::SurfaceElement& e : mesh.elementSet->surfaceElements)
    for (const fem::Node* node : e.nodes) EXPECT_TRUE(inside(node)) << "surface element " << e.id;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    if (first[i].master != nullptr) {
      EXPECT_TRUE(inside(first[i].master)) << "master of node " << first[i].id;
    }
  }
}

void expectStrictlyAscendingIds(const fem::Mesh& mesh) {
  for (int i = 1; i < mesh.nodeSet->no_nodes; ++i)
    ASSERT_LT(mesh.nodeSet->nodes[i - 1].id, mesh.nodeSet->nodes[i].id) << "at " << i;
  // And so every node is found by the search that relies on it.
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i)
    EXPECT_EQ(mesh.nodeSet->findNode(0, mesh.nodeSet->no_nodes - 1, mesh.nodeSet->nodes[i].id), i);
}

class InterfaceNodeSplit : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
};

TEST_F(InterfaceNodeSplit, RefusedInterfaceResistancesSayWhy) {
  struct Case {
    std::function<void(config::InterfaceThermalResistanceSpec&)> change;
    std::string message;
  };
  const std::string p = "interface thermal resistance 'fit'";
  const std::vector<Case> cases = {
      {[](auto& s) { s.assembly = "Shared_Node_Pair_Lumped"; }, p + " uses unsupported assembly 'Shared_Node_Pair_Lumped'."},
      {[](auto& s) { s.side_b_property_ids.clear(); }, p + " requires non-empty side_a and side_b property IDs."},
      {[](auto& s) { s.split_side = "sideA"; }, p + " split_side must be side_a or side_b."},
      {[](auto& s) { s.split_side = ""; }, p + " split_side must be side_a or side_b."},
      {[](auto& s) { s.h = -1.0; }, p + " requires h >= 0."},
      {[](auto& s) { s.h = NAN; }, p + " requires a finite h_equiv."},
      {[](auto& s) { s.h = INFINITY; }, p + " requires a finite h_equiv."},
      {[](auto& s) { s.mode = "thin_layer"; s.layer_thickness = 1e-3; }, p + " requires layer_thermal_conductivity > 0."},
      {[](auto& s) { s.mode = "thin_layer"; s.layer_thermal_conductivity = 1.0; }, p + " requires layer_thickness > 0."},
      {[](auto& s) { s.mode = "thin_layer"; s.layer_thermal_conductivity = 1e300; s.layer_thickness = 1e-300; },
       p + " requires a finite positive h_equiv."},
      {[](auto& s) { s.mode = "area_resistance"; }, p + " requires area_resistance > 0."},
      {[](auto& s) { s.mode = "area_resistance"; s.area_resistance = INFINITY; },
       p + " requires a finite positive h_equiv."},
      {[](auto& s) { s.mode = "area_resistance"; s.area_resistance = NAN; },
       p + " requires a finite positive h_equiv."},
      {[](auto& s) { s.mode = ""; }, p + " uses unsupported mode ''."},
      {[](auto& s) { s.mode = "Film"; }, p + " uses unsupported mode 'Film'."},
  };
  for (const Case& c : cases) {
    Box box;
    box.nx = 2;
    auto mesh = interfacetests::twoBlocks(box, 0.5);
    const fem::NodeSet* before = mesh->nodeSet.get();
    config::InterfaceThermalResistanceSpec s = spec("fit", {1}, {2});
    c.change(s);
    const Split result = split(mesh.get(), {s});
    EXPECT_FALSE(result.ok) << c.message;
    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(mesh->nodeSet.get(), before) << "the mesh changed: " << c.message;
  }
}

TEST_F(InterfaceNodeSplit, SideAndModeTextsInAnyCase) {
  const std::vector<std::pair<std::string, std::string>> sides = {{"A", "side_a"}, {"Side_B", "side_b"}, {"b", "side_b"}};
  for (const auto& [text, canonical] : sides) {
    Box box;
    box.nx = 2;
    auto mesh = interfacetests::twoBlocks(box, 0.5);
    config::InterfaceThermalResistanceSpec s = spec("fit", {1}, {2});
    s.split_side = text;
    s.mode = "Thin_Layer";
    s.layer_thermal_conductivity = 2.0;
    s.layer_thickness = 0.01;
    const Split result = split(mesh.get(), {s});
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.summaries.size(), 1u);
    EXPECT_EQ(result.summaries[0].split_side, canonical);
    EXPECT_EQ(result.summaries[0].mode, "thin_layer");
    EXPECT_DOUBLE_EQ(result.summaries[0].h_equiv, 200.0);
  }
}

TEST_F(InterfaceNodeSplit, NothingEnabledOrNothingMatchedLeavesTheMesh) {
  Box box;
  box.nx = 2;
  auto mesh = interfacetests::twoBlocks(box, 0.5);
  const fem::NodeSet* before = mesh->nodeSet.get();
  const std::uint64_t revision = mesh->revision();
  config::InterfaceThermalResistanceSpec off = spec("off", {1}, {2});
  off.enabled = false;
  off.mode = "nonsense";  // a disabled entry is not checked
  Split result = split(mesh.get(), {off});
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.pairs.empty() && result.splits.empty() && result.summaries.empty());

  result = split(mesh.get(), {spec("none", {7}, {8})});
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(result.summaries.size(), 1u);
  EXPECT_EQ(result.summaries[0].interface_face_count, 0);
  EXPECT_EQ(result.summaries[0].interface_area, 0.0);
  EXPECT_EQ(result.summaries[0].duplicated_node_count, 0);
  EXPECT_TRUE(result.pairs.empty());
  EXPECT_EQ(mesh->nodeSet.get(), before);
  EXPECT_EQ(mesh->revision(), revision);

  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
  std::vector<config::InterfaceThermalResistanceNodeSplitRow> splits;
  std::vector<config::InterfaceThermalResistanceSummary> summaries;
  std::string error;
  EXPECT_FALSE(thermal_analysis::prepareInterfaceThermalResistanceNodeSplits(nullptr, {}, nullptr, pairs, splits,
                                                                             summaries, error));
  EXPECT_EQ(error, "interface thermal resistance requires a valid mesh.");
}

// Two hexahedra side by side, split on side B: the four shared nodes are
// duplicated, the side-B element takes them, the face's conductance is
// shared out over its four nodes.
TEST_F(InterfaceNodeSplit, TwoHexahedraShareOneSplitFace) {
  Box box;
  box.nx = 2;
  box.lx = 2.0;
  box.ly = 0.5;
  auto mesh = interfacetests::twoBlocks(box, 1.0);
  const Split result = split(mesh.get(), {spec("fit", {1}, {2})});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(mesh->nodeSet->no_nodes, 16);
  EXPECT_EQ(mesh->no_nodes, 16);
  ASSERT_EQ(result.pairs.size(), 4u);
  ASSERT_EQ(result.splits.size(), 4u);
  const config::InterfaceThermalResistanceSummary& summary = result.summaries.at(0);
  EXPECT_EQ(summary.interface_face_count, 1);
  EXPECT_DOUBLE_EQ(summary.interface_area, 0.5);
  EXPECT_EQ(summary.duplicated_node_count, 4);
  EXPECT_EQ(summary.side_a_property_ids, "1");
  for (const config::InterfaceThermalResistanceNodePairRow& row : result.pairs) {
    EXPECT_EQ(row.face_index, 1);
    EXPECT_EQ(row.face_node_count, 4);
    EXPECT_EQ(row.side_a_element_id, 1);
    EXPECT_EQ(row.side_b_element_id, 2);
    EXPECT_DOUBLE_EQ(row.face_conductance, 50.0);
    EXPECT_DOUBLE_EQ(row.node_pair_conductance, 12.5);
    EXPECT_GT(row.duplicate_node_id, 12);
  }
  for (std::size_t i = 1; i < result.splits.size(); ++i)
    EXPECT_LT(result.splits[i - 1].original_node_id, result.splits[i].original_node_id);
  // Side B (element 2) holds the duplicates, side A the originals.
  std::set<int> originals, duplicates;
  for (const auto& row : result.splits) {
    originals.insert(row.original_node_id);
    duplicates.insert(row.duplicate_node_id);
  }
  for (const fem::Node* node : mesh->elementSet->volumeElements[0].nodes) EXPECT_EQ(duplicates.count(node->id), 0u);
  int taken = 0;
  for (const fem::Node* node : mesh->elementSet->volumeElements[1].nodes) {
    EXPECT_EQ(originals.count(node->id), 0u);
    taken += static_cast<int>(duplicates.count(node->id));
  }
  EXPECT_EQ(taken, 4);
  expectStrictlyAscendingIds(*mesh);
  expectPointersIntoNodeArray(*mesh);
}

// Duplicates are numbered on from the largest node id: a mesh whose largest
// id is the largest int has no id left for them, and the split says so
// instead of wrapping onto other nodes.
TEST_F(InterfaceNodeSplit, DuplicateIdsPastTheIntRangeAreRefused) {
  Box box;
  box.nx = 2;
  box.lx = 2.0;
  box.ly = 0.5;
  auto mesh = interfacetests::twoBlocks(box, 1.0);
  fem::Node& last = mesh->nodeSet->nodes[mesh->nodeSet->no_nodes - 1];
  ASSERT_EQ(last.id, 12);
  last.id = 2147483647;  // still the largest: the array stays sorted
  const Split result = split(mesh.get(), {spec("fit", {1}, {2})});
  EXPECT_FALSE(result.ok);
  const std::string head =
      "interface thermal resistance 'fit' cannot number its duplicate nodes: they take the ids from 2147483648 on "
      "(after the largest node id 2147483647), and the duplicate of node ";
  const std::string tail = " would pass 2147483647, the largest id a mesh can hold.";
  EXPECT_EQ(result.error.substr(0, head.size()), head) << result.error;
  ASSERT_GT(result.error.size(), tail.size());
  EXPECT_EQ(result.error.substr(result.error.size() - tail.size()), tail) << result.error;
  EXPECT_EQ(mesh->nodeSet->no_nodes, 12);  // nothing split
}

// Tetrahedra and prisms touch the interface plane at edges and corners too:
// every split-side element that uses an interface node takes its
// duplicate, so no element of side B keeps an original interface node.
TEST_F(InterfaceNodeSplit, ElementsTouchingTheInterfaceAtAnEdgeOrCornerTakeTheDuplicates) {
  for (Cells cells : {Cells::Tetrahedra, Cells::Prisms, Cells::Hexahedra}) {
    Box box;
    box.nx = 4;
    box.ny = box.nz = 2;
    box.cells = cells;
    auto mesh = interfacetests::twoBlocks(box, 0.5);
    const Split result = split(mesh.get(), {spec("fit", {1}, {2})});
    ASSERT_TRUE(result.ok) << result.error;
    std::set<int> originals;
    for (const auto& row : result.splits) originals.insert(row.original_node_id);
    EXPECT_EQ(originals.size(), 9u);  // the 3 x 3 grid nodes of the plane x = 0.5
    for (const fem::VolumeElement& e : mesh->elementSet->volumeElements)
      for (const fem::Node* node : e.nodes) {
        if (e.materialNumber == 2) {
          EXPECT_EQ(originals.count(node->id), 0u) << "element " << e.id;
        }
        if (e.materialNumber == 1 && std::fabs(node->x - 0.5) < 1e-12) {
          EXPECT_EQ(originals.count(node->id), 1u);
        }
      }
    expectStrictlyAscendingIds(*mesh);
    expectPointersIntoNodeArray(*mesh);
  }
}

// Ids are given in the order the nodes are first met, which is not the
// order of their original ids; the node array still ends up sorted.
TEST_F(InterfaceNodeSplit, DuplicateIdsFollowFirstMeetingWhileTheArrayStaysSorted) {
  Box box;
  box.nx = 2;
  box.ny = box.nz = 2;
  box.cells = Cells::Tetrahedra;
  auto mesh = interfacetests::twoBlocks(box, 0.5);
  const Split result = split(mesh.get(), {spec("fit", {1}, {2})});
  ASSERT_TRUE(result.ok) << result.error;
  bool crossed = false;
  for (std::size_t i = 1; i < result.splits.size(); ++i)
    if (result.splits[i - 1].duplicate_node_id > result.splits[i].duplicate_node_id) crossed = true;
  EXPECT_TRUE(crossed) << "the mesh no longer exercises the two orders";
  expectStrictlyAscendingIds(*mesh);
  for (const auto& row : result.splits) {
    const int at = mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, row.duplicate_node_id);
    ASSERT_GE(at, 0);
    EXPECT_EQ(mesh->nodeSet->nodes[at].id, row.duplicate_node_id);
    EXPECT_EQ(mesh->nodeSet->nodes[at].x, row.x);
  }
}

// Three blocks around one edge: material 1 below x = 0.5, 2 and 3 above it,
// split at y = 0.5. Both interface resistances meet the nodes of the common edge;
// they get one duplicate, named by the first interface resistance.
TEST_F(InterfaceNodeSplit, ANodeOfTwoInterfacesGetsOneDuplicate) {
  Box box;
  box.nx = box.ny = 2;
  auto mesh = meshbuilders::buildBox(box);
  interfacetests::assignRegions(*mesh, [](const double* c) { return c[0] < 0.5 ? 1 : c[1] < 0.5 ? 2 : 3; });
  const Split result = split(mesh.get(), {spec("first", {1}, {2}), spec("second", {1}, {3})});
  ASSERT_TRUE(result.ok) << result.error;
  std::map<int, std::set<int>> duplicatesOf;
  for (const auto& row : result.pairs) duplicatesOf[row.original_node_id].insert(row.duplicate_node_id);
  for (const auto& [original, duplicates] : duplicatesOf) EXPECT_EQ(duplicates.size(), 1u) << original;
  // The edge x = 0.5, y = 0.5 has two nodes, on both interfaces.
  int shared = 0;
  for (const auto& row : result.splits)
    if (std::fabs(row.x - 0.5) < 1e-12 && std::fabs(row.y - 0.5) < 1e-12) {
      EXPECT_EQ(row.coupling_name, "first");
      ++shared;
    }
  EXPECT_EQ(shared, 2);
  EXPECT_EQ(result.summaries.at(0).interface_face_count, 1);
  EXPECT_EQ(result.summaries.at(1).interface_face_count, 1);
  EXPECT_EQ(result.pairs.back().node_pair_index, 7);
  EXPECT_EQ(result.pairs.back().face_index, 2);
  expectStrictlyAscendingIds(*mesh);
  expectPointersIntoNodeArray(*mesh);
}

// The faces of the groups follow their owner elements; master links and
// surface elements are re-pointed into the new array.
TEST_F(InterfaceNodeSplit, GroupFacesMastersAndSurfaceElementsFollow) {
  Box box;
  box.nx = 2;
  auto plain = interfacetests::twoBlocks(box, 0.5);
  // One surface element on the outer face y = 0 of the side-B cell.
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < plain->nodeSet->no_nodes; ++i) {
    const fem::Node& n = plain->nodeSet->nodes[i];
    nodes.push_back({n.id, n.x, n.y, n.z});
  }
  std::vector<meshbuilders::ElementSpec> volumes;
  for (const fem::VolumeElement& e : plain->elementSet->volumeElements)
    volumes.push_back({e.elementType, e.getNodeIds(), e.materialNumber});
  const int b = box.nodeId(1, 0, 0), c = box.nodeId(2, 0, 0), d = box.nodeId(2, 0, 1), e = box.nodeId(1, 0, 1);
  // And one on the interface itself, which both sides own.
  const int f = box.nodeId(1, 1, 0), g = box.nodeId(1, 1, 1);
  auto mesh = meshbuilders::buildMesh(nodes, volumes,
                                      {{&fem::SurfaceElementType::QUAD_N4E4, {b, c, d, e}, 9},
                                       {&fem::SurfaceElementType::QUAD_N4E4, {b, f, g, e}, 9}});
  mesh->nodeSet->nodes[0].master = &mesh->nodeSet->nodes[1];
  const int interfaceNode = box.nodeId(1, 1, 1);
  const int at = mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, interfaceNode);
  mesh->nodeSet->nodes[at].master = &mesh->nodeSet->nodes[0];

  config::AutoSurfaceGroupSpec outer;
  outer.name = "outer";
  outer.type = "external";
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
  ASSERT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh.get(), {outer}, groups, error)) << error;
  const Split result = split(mesh.get(), {spec("fit", {1}, {2})}, &groups);
  ASSERT_TRUE(result.ok) << result.error;
  std::map<int, int> duplicateOf;
  for (const auto& row : result.splits) duplicateOf[row.original_node_id] = row.duplicate_node_id;
  int changedFaces = 0;
  for (const auto& face : groups.at("outer").faces) {
    const fem::VolumeElement& owner = mesh->elementSet->volumeElements[static_cast<std::size_t>(face.ownerElementId - 1)];
    std::set<int> ownerIds;
    for (const fem::Node* node : owner.nodes) ownerIds.insert(node->id);
    for (int id : face.nodeIds) EXPECT_EQ(ownerIds.count(id), 1u) << "face " << thermal_network::makeFaceKeyString(face.key.ids) << " node " << id;
    // Its key names the same nodes, ascending.
    std::vector<int> corners = face.nodeIds;
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(face.key.ids, corners);
    if (owner.materialNumber == 2) {
      bool any = false;
      for (int id : face.nodeIds) any = any || id > 12;
      changedFaces += any ? 1 : 0;
    }
  }
  EXPECT_EQ(changedFaces, 4);  // the side-B faces at y = 0, y = 1, z = 0 and z = 1
  expectPointersIntoNodeArray(*mesh);
  EXPECT_EQ(mesh->nodeSet->nodes[0].master->id, mesh->nodeSet->nodes[1].id);
  // The duplicate of a node with a master follows the same master.
  const int dupAt = mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, duplicateOf.at(interfaceNode));
  ASSERT_NE(mesh->nodeSet->nodes[dupAt].master, nullptr);
  EXPECT_EQ(mesh->nodeSet->nodes[dupAt].master->id, mesh->nodeSet->nodes[0].id);
  // The outer face of side B carries its film or flux to side B's nodes.
  const std::vector<int> outerIds = mesh->elementSet->surfaceElements[0].getNodeIds();
  EXPECT_EQ(outerIds, (std::vector<int>{duplicateOf.at(b), c, d, duplicateOf.at(e)}));
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].getNodeIds(), (std::vector<int>{b, f, g, e}));
}

// The faces of the split mesh are the faces before the split, each once with
// its owner and neighbour (the split interface faces too), and the group
// faces carry the keys those faces have now.
TEST_F(InterfaceNodeSplit, FacesExtractedAfterTheSplitAreTheFacesBeforeIt) {
  for (const Cells cells : {Cells::Hexahedra, Cells::Tetrahedra})
    for (const char* side : {"side_a", "side_b"}) {
      SCOPED_TRACE(std::string(cells == Cells::Hexahedra ? "hexahedra " : "tetrahedra ") + side);
      Box box;
      box.nx = 4;
      box.ny = box.nz = 2;
      box.cells = cells;
      auto mesh = interfacetests::twoBlocks(box, 0.5);
      config::AutoSurfaceGroupSpec outer, contact;
      outer.name = "outer";
      outer.type = "external";
      contact.name = "contact";
      contact.type = "region_interface";
      contact.region1 = 1;
      contact.region2 = 2;
      std::map<std::string, config::ThermalSurfaceGroup> groups;
      std::string error;
      ASSERT_TRUE(thermal_network::buildAutoSurfaceGroups(mesh.get(), {outer, contact}, groups, error)) << error;
      const std::vector<config::ThermalSurfaceFace> before =
          thermal_network::extractThermalMeshFaces(mesh.get(), error);
      const thermal_network::SharedFaces held = thermal_network::thermalMeshFacesOf(mesh.get(), error);
      const std::uint64_t revision = mesh->revision();
      config::InterfaceThermalResistanceSpec fit = spec("fit", {1}, {2});
      fit.split_side = side;
      const Split result = split(mesh.get(), {fit}, &groups);
      ASSERT_TRUE(result.ok) << result.error;
      ASSERT_FALSE(result.splits.empty());
      EXPECT_GT(mesh->revision(), revision);
      // What a report held from before the split is still the unsplit faces.
      ASSERT_EQ(held->size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ((*held)[i].nodeIds, before[i].nodeIds);
      const std::vector<config::ThermalSurfaceFace> after = thermal_network::extractThermalMeshFaces(mesh.get(), error);
      ASSERT_EQ(after.size(), before.size());
      std::map<std::tuple<int, int, int>, const config::ThermalSurfaceFace*> byOwner;
      for (const auto& face : after) byOwner[{face.ownerElementId, face.ownerLocalFace, face.neighbourElementId}] = &face;
      ASSERT_EQ(byOwner.size(), after.size());
      for (const auto& face : before) {
        const auto found = byOwner.find({face.ownerElementId, face.ownerLocalFace, face.neighbourElementId});
        ASSERT_NE(found, byOwner.end()) << thermal_network::makeFaceKeyString(face.key.ids);
        const config::ThermalSurfaceFace& now = *found->second;
        EXPECT_EQ(now.isExternal, face.isExternal) << thermal_network::makeFaceKeyString(face.key.ids);
        EXPECT_EQ(now.isInterface, face.isInterface) << thermal_network::makeFaceKeyString(face.key.ids);
        EXPECT_EQ(now.neighbourLocalFace, face.neighbourLocalFace) << thermal_network::makeFaceKeyString(face.key.ids);
        EXPECT_EQ(now.area, face.area) << thermal_network::makeFaceKeyString(face.key.ids);
      }
      std::map<config::FaceKey, const config::ThermalSurfaceFace*> byKey;
      for (const auto& face : after) byKey[face.key] = &face;
      ASSERT_EQ(byKey.size(), after.size());
      for (const auto& [name, group] : groups)
        for (const auto& face : group.faces) {
          const auto found = byKey.find(face.key);
          ASSERT_NE(found, byKey.end()) << name << " " << thermal_network::makeFaceKeyString(face.key.ids);
          EXPECT_EQ(found->second->ownerElementId, face.ownerElementId);
          EXPECT_EQ(found->second->nodeIds, face.nodeIds);
        }
      EXPECT_EQ(groups.at("contact").faces.size(), cells == Cells::Hexahedra ? 4u : 8u);
      // The faces the reports share were made for the unsplit mesh (by the
      // groups above); the split dropped them, so they are these faces now.
      const std::vector<config::ThermalSurfaceFace> shared = *thermal_network::thermalMeshFacesOf(mesh.get(), error);
      ASSERT_EQ(shared.size(), after.size());
      for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(shared[i].key, after[i].key);
        EXPECT_EQ(shared[i].nodeIds, after[i].nodeIds);
        EXPECT_EQ(shared[i].neighbourElementId, after[i].neighbourElementId);
      }
    }
}

// Mid-side nodes of a second-order interface face are split like corners.
TEST_F(InterfaceNodeSplit, SecondOrderFacesSplitTheirMidSideNodes) {
  Box box;
  box.nx = 2;
  auto mesh = interfacetests::twoBlocks(box, 0.5);
  int largestCornerId = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
    largestCornerId = std::max(largestCornerId, mesh->nodeSet->nodes[i].id);
  fem::SecondOrderMeshConverter::convert(mesh.get());
  const Split result = split(mesh.get(), {spec("fit", {1}, {2})});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.splits.size(), 8u);
  ASSERT_EQ(result.pairs.size(), 8u);
  // The unit face's weights h integral N_i dA of the 8-node quadrilateral:
  // -h/12 at its corners, h/3 at its mid-side nodes (not equal shares of
  // h = 100), each the sum of its row of the face matrix.
  for (const auto& row : result.pairs) {
    EXPECT_EQ(row.face_node_count, 8);
    const bool corner = row.original_node_id <= largestCornerId;
    EXPECT_NEAR(row.node_pair_conductance, corner ? -100.0 / 12.0 : 100.0 / 3.0, 1e-12);
    ASSERT_EQ(row.face_matrix_row.size(), 8u);
    double sum = 0.0;
    for (double v : row.face_matrix_row) sum += v;
    EXPECT_DOUBLE_EQ(sum, row.node_pair_conductance);
  }
  EXPECT_EQ(result.summaries[0].assembly, "shared_node_pair_consistent");
  for (const fem::Node* node : mesh->elementSet->volumeElements[1].nodes)
    for (const auto& row : result.splits) EXPECT_NE(node->id, row.original_node_id);
  expectStrictlyAscendingIds(*mesh);
  expectPointersIntoNodeArray(*mesh);
}

TEST_F(InterfaceNodeSplit, SplitRowsWrittenAsCsv) {
  testsupport::ScratchDir scratch;
  config::InterfaceThermalResistanceNodeSplitRow row{"fit, \"x\"", "side_b", 3, 17, 0.5, 0.0, 1.0};
  ASSERT_TRUE(thermal_analysis::writeInterfaceThermalResistanceNodeSplitsCsv("splits.csv", {row}));
  EXPECT_EQ(testsupport::readFile("splits.csv"),
            "coupling_name,split_side,original_node_id,duplicate_node_id,x,y,z\n"
            "\"fit, \"\"x\"\"\",side_b,3,17,5.000000000000000e-01,0.000000000000000e+00,1.000000000000000e+00\n");
  EXPECT_FALSE(thermal_analysis::writeInterfaceThermalResistanceNodeSplitsCsv(nullptr, {row}));
  EXPECT_EQ(thermal_analysis::joinIntList({3, 5}), "3;5");
  EXPECT_EQ(thermal_analysis::joinIntList({}), "");
}

}  // namespace
