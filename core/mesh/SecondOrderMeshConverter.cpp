#include "core/mesh/SecondOrderMeshConverter.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/elements/SurfaceElementTables.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementTables.h"
#include "core/elements/VolumeElementType.h"

namespace fem {

namespace {

using EdgeSpec = SecondOrderMeshConverter::EdgeSpec;
using EdgeKey = SecondOrderMeshConverter::EdgeKey;

template <std::size_t E>
std::vector<EdgeSpec> specsOf(const std::int32_t (&ends)[E][2], const std::uint16_t (&mids)[E]) {
  std::vector<EdgeSpec> specs;
  specs.reserve(E);
  for (std::size_t e = 0; e < E; ++e) specs.push_back({ends[e][0] - 1, ends[e][1] - 1, mids[e] - 1});
  return specs;
}

// Second-order type of a converted first-order type; null when not converted.
ElementType* secondOrderOf(const ElementType* type) {
  using V = VolumeElementType;
  using S = SurfaceElementType;
  if (type == &V::HEXA_N8E12) return &V::HEXA_N20E36;
  if (type == &V::PRISM_N6E9) return &V::PRISM_N15E9;
  if (type == &V::TETRA_N4E6) return &V::TETRA_N10E6;
  if (type == &V::PYRAMID_N5E8) return &V::PYRAMID_N13E8;
  if (type == &S::QUAD_N4E4) return &S::QUAD_N8E4;
  if (type == &S::TRIANGLE_N3E3) return &S::TRIANGLE_N6E3;
  return nullptr;
}

// The node of the new array that takes the place of an old node pointer.
Node* movedNode(Node* old, const NodeSet& oldNodes, Node* newNodes) {
  if (old == nullptr || !oldNodes.nodes) return nullptr;
  const Node* base = oldNodes.nodes.get();
  const std::less<const Node*> before;
  if (!before(old, base) && before(old, base + oldNodes.no_nodes)) return newNodes + (old - base);
  return nullptr;
}

// Index of the node with this id in the old set, or -1.
int indexOfId(const NodeSet& set, int id) {
  const int at = set.findNode(0, set.no_nodes - 1, id);
  return at >= 0 && set.nodes[at].id == id ? at : -1;
}

// The displacement records of the edges whose two ends are both fixed in a
// direction with the same value (within 1e-12), in edge-key order.
std::vector<config::STRUCTURAL_BOUNDARY_CONDITION> inheritedConditions(const SecondOrderMeshConverter::EdgeMap& edges,
                                                                       const Node* newNodes) {
  std::vector<config::STRUCTURAL_BOUNDARY_CONDITION> added;
  const auto& list = conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC;
  if (list.empty()) return added;
  std::map<int, const config::STRUCTURAL_BOUNDARY_CONDITION*> byNode;
  for (const auto& record : list) byNode[record.NODE_ID] = &record;  // later records win
  for (const auto& edge : edges) {
    const auto a = byNode.find(edge.first.first);
    const auto b = byNode.find(edge.first.second);
    if (a == byNode.end() || b == byNode.end()) continue;
    const auto& p = *a->second;
    const auto& q = *b->second;
    config::STRUCTURAL_BOUNDARY_CONDITION mid;
    mid.NODE_ID = newNodes[edge.second].id;
    const int fixP[3] = {p.FIX_UX, p.FIX_UY, p.FIX_UZ};
    const int fixQ[3] = {q.FIX_UX, q.FIX_UY, q.FIX_UZ};
    const double valueP[3] = {p.UX, p.UY, p.UZ};
    const double valueQ[3] = {q.UX, q.UY, q.UZ};
    int* fix[3] = {&mid.FIX_UX, &mid.FIX_UY, &mid.FIX_UZ};
    double* value[3] = {&mid.UX, &mid.UY, &mid.UZ};
    bool any = false;
    for (int d = 0; d < 3; ++d) {
      if (fixP[d] == 0 || fixQ[d] == 0 || std::fabs(valueP[d] - valueQ[d]) > 1e-12) continue;
      *fix[d] = 1;
      *value[d] = 0.5 * (valueP[d] + valueQ[d]);
      any = true;
    }
    if (any) added.push_back(mid);
  }
  return added;
}

}  // namespace

std::vector<EdgeSpec> SecondOrderMeshConverter::volumeEdgeSpecs(const ElementType* type) {
  using T = table::VolumeElementTables;
  using V = VolumeElementType;
  if (type == &V::HEXA_N8E12) return specsOf(T::edge_nodes_of_LH, T::mid_node_of_LH);
  if (type == &V::PRISM_N6E9) return specsOf(T::edge_nodes_of_L_Prism, T::mid_node_of_L_Prism);
  if (type == &V::TETRA_N4E6) return specsOf(T::edge_nodes_of_L_Tetra, T::mid_node_of_L_Tetra);
  if (type == &V::PYRAMID_N5E8) return specsOf(T::edge_nodes_of_L_Pyramid, T::mid_node_of_L_Pyramid);
  return {};
}

std::vector<EdgeSpec> SecondOrderMeshConverter::surfaceEdgeSpecs(const ElementType* type) {
  using T = table::SurfaceElementTables;
  if (type == &SurfaceElementType::QUAD_N4E4) return specsOf(T::edge_nodes_of_LQ, T::mid_node_of_LQ);
  if (type == &SurfaceElementType::TRIANGLE_N3E3)
    return specsOf(T::edge_nodes_of_LT, T::mid_node_of_L_Triangle);
  return {};
}

void SecondOrderMeshConverter::registerElementEdges(const Element* element,
                                                    const std::vector<EdgeSpec>& specs,
                                                    EdgeMap& edgeMap) {
  const int n = element->no_nodes();
  for (const EdgeSpec& spec : specs) {
    if (spec.first >= n || spec.second >= n) continue;
    const Node* a = element->nodes[spec.first];
    const Node* b = element->nodes[spec.second];
    if (a == nullptr || b == nullptr) continue;
    edgeMap.emplace(EdgeKey(a->id, b->id), -1);
  }
}

void SecondOrderMeshConverter::convertElementNodes(Element* element, ElementType* newType,
                                                   const std::vector<EdgeSpec>& specs,
                                                   const EdgeMap& edgeMap, const NodeSet& oldNodes,
                                                   Node* newNodes) {
  const int n = element->no_nodes();
  std::vector<Node*> nodes(newType->no_nodes, nullptr);
  for (int i = 0; i < n && i < newType->no_nodes; ++i)
    nodes[i] = movedNode(element->nodes[i], oldNodes, newNodes);
  for (const EdgeSpec& spec : specs) {
    if (spec.first >= n || spec.second >= n || spec.mid >= newType->no_nodes) continue;
    const Node* a = element->nodes[spec.first];
    const Node* b = element->nodes[spec.second];
    if (a == nullptr || b == nullptr) continue;
    const auto found = edgeMap.find(EdgeKey(a->id, b->id));
    if (found != edgeMap.end() && found->second >= 0) nodes[spec.mid] = newNodes + found->second;
  }
  element->nodes = std::move(nodes);
  element->elementType = newType;
}

SecondOrderMeshConverter::ConversionSummary SecondOrderMeshConverter::convert(Mesh* mesh) {
  ConversionSummary summary;
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet) return summary;
  NodeSet& oldSet = *mesh->nodeSet;
  ElementSet& elements = *mesh->elementSet;
  const int oldCount = oldSet.nodes ? oldSet.no_nodes : 0;

  EdgeMap edges;
  for (const VolumeElement& element : elements.volumeElements)
    registerElementEdges(&element, volumeEdgeSpecs(element.elementType), edges);
  for (const SurfaceElement& element : elements.surfaceElements)
    registerElementEdges(&element, surfaceEdgeSpecs(element.elementType), edges);
  const int added = static_cast<int>(edges.size());
  if (added == 0) return summary;

  int largest = 0;
  for (int i = 0; i < oldCount; ++i)
    if (oldSet.nodes[i].id > largest) largest = oldSet.nodes[i].id;
  const long long firstId = static_cast<long long>((largest - 1) / 1000) * 1000 + 1001;
  if (firstId + added - 1 > std::numeric_limits<int>::max()) {
    // New ids must stay above every old id; past the int range they cannot.
    utility::refuse(utility::Error::MESH_ERROR, "**** Second-order mesh conversion: node ids from " +
                                                    std::to_string(firstId) +
                                                    " on do not fit; the mesh is not converted ****");
  }

  // Every end node is looked up before anything changes, so a mesh whose
  // elements name nodes outside its set is refused whole.
  auto newNodes = std::make_unique<Node[]>(static_cast<std::size_t>(oldCount) + added);
  for (int i = 0; i < oldCount; ++i) {
    const Node& old = oldSet.nodes[i];
    newNodes[i].initialize(old.id, old.x, old.y, old.z);
  }
  int k = 0;
  for (auto& edge : edges) {
    const int a = indexOfId(oldSet, edge.first.first);
    const int b = indexOfId(oldSet, edge.first.second);
    if (a < 0 || b < 0) {
      utility::refuse(utility::Error::MESH_ERROR, "**** Second-order mesh conversion: node No." +
                                                      std::to_string(a < 0 ? edge.first.first : edge.first.second) +
                                                      " is not in the node set ****");
    }
    const Node& p = oldSet.nodes[a];
    const Node& q = oldSet.nodes[b];
    const int index = oldCount + k;
    newNodes[index].initialize(static_cast<int>(firstId + k), 0.5 * (p.x + q.x), 0.5 * (p.y + q.y),
                               0.5 * (p.z + q.z));
    edge.second = index;
    ++k;
  }

  const auto inherited = inheritedConditions(edges, newNodes.get());
  auto& displacementConditions = conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC;
  displacementConditions.insert(displacementConditions.end(), inherited.begin(), inherited.end());

  for (VolumeElement& element : elements.volumeElements) {
    if (ElementType* target = secondOrderOf(element.elementType);
        target != nullptr && !volumeEdgeSpecs(element.elementType).empty()) {
      convertElementNodes(&element, target, volumeEdgeSpecs(element.elementType), edges, oldSet,
                          newNodes.get());
      ++summary.volume_elements;
    } else {
      for (Node*& node : element.nodes) node = movedNode(node, oldSet, newNodes.get());
    }
  }
  for (SurfaceElement& element : elements.surfaceElements) {
    if (ElementType* target = secondOrderOf(element.elementType);
        target != nullptr && !surfaceEdgeSpecs(element.elementType).empty()) {
      convertElementNodes(&element, target, surfaceEdgeSpecs(element.elementType), edges, oldSet,
                          newNodes.get());
      ++summary.surface_elements;
    } else {
      for (Node*& node : element.nodes) node = movedNode(node, oldSet, newNodes.get());
    }
  }

  auto replacement = std::make_unique<NodeSet>(oldCount + added);
  replacement->nodes = std::move(newNodes);
  mesh->no_nodes = oldCount + added;
  mesh->setNodeSet(std::move(replacement));  // the old nodes go with the old set

  summary.added_nodes = added;
  summary.inherited_structural_bcs = static_cast<int>(inherited.size());
  utility::Checker::printCheck(
      "Second-order mesh conversion completed: volume_elements=%d, surface_elements=%d, "
      "added_nodes=%d, inherited_structural_bcs=%d\n",
      summary.volume_elements, summary.surface_elements, summary.added_nodes,
      summary.inherited_structural_bcs);
  return summary;
}

}  // namespace fem
