#include "core/mesh/SecondOrderMeshConverter.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <algorithm>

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
// forEachEdge(visit) calls visit(key, index of the new node) in key order.
template <class ForEachEdge>
std::vector<config::STRUCTURAL_BOUNDARY_CONDITION> inheritedConditions(ForEachEdge forEachEdge,
                                                                       const Node* newNodes) {
  std::vector<config::STRUCTURAL_BOUNDARY_CONDITION> added;
  const auto& list = conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC;
  if (list.empty()) return added;
  std::map<int, const config::STRUCTURAL_BOUNDARY_CONDITION*> byNode;
  for (const auto& record : list) byNode[record.NODE_ID] = &record;  // later records win
  forEachEdge([&](const EdgeKey& key, int index) {
    const auto a = byNode.find(key.first);
    const auto b = byNode.find(key.second);
    if (a == byNode.end() || b == byNode.end()) return;
    const auto& p = *a->second;
    const auto& q = *b->second;
    config::STRUCTURAL_BOUNDARY_CONDITION mid;
    mid.NODE_ID = newNodes[index].id;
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
  });
  return added;
}

// The edge list of an element type, made once for a run of elements of
// the same type.
class SpecsOf {
 public:
  explicit SpecsOf(std::vector<EdgeSpec> (*make)(const ElementType*)) : make(make) {}
  const std::vector<EdgeSpec>& operator()(const ElementType* type) {
    if (!made || type != last) {
      specs = make(type);
      last = type;
      made = true;
    }
    return specs;
  }

 private:
  std::vector<EdgeSpec> (*make)(const ElementType*);
  const ElementType* last = nullptr;
  bool made = false;
  std::vector<EdgeSpec> specs;
};

// The distinct edges of the elements, numbered in the order of their end
// ids (smaller end first): each edge is filed under its smaller end's place
// in the node array, and within it by the other end's place. Those places
// follow the ids where the array's ids strictly ascend and every end lies
// in the array; build() refuses any other mesh. Linear in the edges, with
// no allocation per edge.
class EdgeTable {
 public:
  bool build(const ElementSet& elements, const NodeSet& set) {
    base = set.nodes.get();
    count = set.nodes ? set.no_nodes : 0;
    for (int i = 1; i < count; ++i)
      if (!(base[i - 1].id < base[i].id)) return false;
    start.assign(static_cast<std::size_t>(count) + 1, 0);
    bool inArray = true;
    forEachEnds(elements, [&](int low, int) { ++start[static_cast<std::size_t>(low) + 1]; },
                inArray);
    if (!inArray) return false;
    for (int i = 0; i < count; ++i) start[i + 1] += start[i];
    others.resize(static_cast<std::size_t>(start[count]));
    {
      std::vector<int> next(start.begin(), start.end() - 1);
      forEachEnds(elements, [&](int low, int high) { others[static_cast<std::size_t>(next[low]++)] = high; },
                  inArray);
    }
    // Each list sorted and thinned, moved down in place.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      int* first = others.data() + start[i];
      int* last = others.data() + start[i + 1];
      std::sort(first, last);
      last = std::unique(first, last);
      start[i] = kept;
      for (int* at = first; at < last; ++at) others[static_cast<std::size_t>(kept++)] = *at;
    }
    start[count] = kept;
    others.resize(static_cast<std::size_t>(kept));
    others.shrink_to_fit();
    return true;
  }

  int size() const { return static_cast<int>(others.size()); }

  // Number of the edge between these nodes, -1 when it is none.
  int find(const Node* a, const Node* b) const {
    int p = placeOf(a), q = placeOf(b);
    if (p < 0 || q < 0) return -1;
    if (q < p) std::swap(p, q);
    const int* first = others.data() + start[p];
    const int* last = others.data() + start[p + 1];
    const int* at = std::lower_bound(first, last, q);
    return at != last && *at == q ? static_cast<int>(at - others.data()) : -1;
  }

  // visit(key, number) for every edge, in number order.
  template <class Visit>
  void forEach(Visit visit) const {
    for (int p = 0; p < count; ++p)
      for (int k = start[p]; k < start[p + 1]; ++k)
        visit(EdgeKey(base[p].id, base[others[static_cast<std::size_t>(k)]].id), k);
  }

  // visit(place of the smaller end, place of the larger, number) for every
  // edge, in number order.
  template <class Visit>
  void forEachPlaces(Visit visit) const {
    for (int p = 0; p < count; ++p)
      for (int k = start[p]; k < start[p + 1]; ++k) visit(p, others[static_cast<std::size_t>(k)], k);
  }

 private:
  const Node* base = nullptr;
  int count = 0;
  std::vector<int> start;   // per place, into others
  std::vector<int> others;  // the larger ends' places

  int placeOf(const Node* node) const {
    const std::less<const Node*> before;
    if (node == nullptr || base == nullptr || before(node, base) || !before(node, base + count)) return -1;
    return static_cast<int>(node - base);
  }

  // visit(low, high) for every edge end pair of every element the
  // conversion reads; inArray turns false on an end outside the array.
  template <class Visit>
  void forEachEnds(const ElementSet& elements, Visit visit, bool& inArray) const {
    SpecsOf volumeSpecs(SecondOrderMeshConverter::volumeEdgeSpecs);
    SpecsOf surfaceSpecs(SecondOrderMeshConverter::surfaceEdgeSpecs);
    const auto walk = [&](const Element& element, const std::vector<EdgeSpec>& specs) {
      const int n = element.no_nodes();
      for (const EdgeSpec& spec : specs) {
        if (spec.first >= n || spec.second >= n) continue;
        const Node* a = element.nodes[spec.first];
        const Node* b = element.nodes[spec.second];
        if (a == nullptr || b == nullptr) continue;
        const int p = placeOf(a), q = placeOf(b);
        if (p < 0 || q < 0) {
          inArray = false;
          continue;
        }
        visit(std::min(p, q), std::max(p, q));
      }
    };
    for (const VolumeElement& element : elements.volumeElements) walk(element, volumeSpecs(element.elementType));
    for (const SurfaceElement& element : elements.surfaceElements) walk(element, surfaceSpecs(element.elementType));
  }
};

// The element's second-order node array: each old node moved to its place
// in the new array, each edge's mid position given the edge's new node.
void convertByTable(Element& element, ElementType* newType, const std::vector<EdgeSpec>& specs,
                    const EdgeTable& table, const NodeSet& oldNodes, Node* newNodes, int oldCount) {
  const int n = element.no_nodes();
  std::vector<Node*> nodes(static_cast<std::size_t>(newType->no_nodes), nullptr);
  for (int i = 0; i < n && i < newType->no_nodes; ++i) nodes[i] = movedNode(element.nodes[i], oldNodes, newNodes);
  for (const EdgeSpec& spec : specs) {
    if (spec.first >= n || spec.second >= n || spec.mid >= newType->no_nodes) continue;
    const int k = table.find(element.nodes[spec.first], element.nodes[spec.second]);
    if (k >= 0) nodes[spec.mid] = newNodes + oldCount + k;
  }
  element.nodes = std::move(nodes);
  element.elementType = newType;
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

  // The edges by the places of their ends when the node array allows it,
  // else by their ids in a map: both number them in the order of their ids.
  EdgeTable table;
  const bool tabled = table.build(elements, oldSet);
  EdgeMap edges;
  if (!tabled) {
    for (const VolumeElement& element : elements.volumeElements)
      registerElementEdges(&element, volumeEdgeSpecs(element.elementType), edges);
    for (const SurfaceElement& element : elements.surfaceElements)
      registerElementEdges(&element, surfaceEdgeSpecs(element.elementType), edges);
  }
  const int added = tabled ? table.size() : static_cast<int>(edges.size());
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
  const auto addMidNode = [&](const Node& p, const Node& q, int k) {
    newNodes[oldCount + k].initialize(static_cast<int>(firstId + k), 0.5 * (p.x + q.x), 0.5 * (p.y + q.y),
                                      0.5 * (p.z + q.z));
  };
  if (tabled) {
    table.forEachPlaces([&](int p, int q, int k) { addMidNode(oldSet.nodes[p], oldSet.nodes[q], k); });
  } else {
    int k = 0;
    for (auto& edge : edges) {
      const int a = indexOfId(oldSet, edge.first.first);
      const int b = indexOfId(oldSet, edge.first.second);
      if (a < 0 || b < 0) {
        utility::refuse(utility::Error::MESH_ERROR, "**** Second-order mesh conversion: node No." +
                                                        std::to_string(a < 0 ? edge.first.first : edge.first.second) +
                                                        " is not in the node set ****");
      }
      addMidNode(oldSet.nodes[a], oldSet.nodes[b], k);
      edge.second = oldCount + k;
      ++k;
    }
  }

  const auto inherited =
      tabled ? inheritedConditions([&](auto visit) { table.forEach([&](const EdgeKey& key, int k) { visit(key, oldCount + k); }); },
                                   newNodes.get())
             : inheritedConditions([&](auto visit) { for (const auto& edge : edges) visit(edge.first, edge.second); },
                                   newNodes.get());
  auto& displacementConditions = conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC;
  displacementConditions.insert(displacementConditions.end(), inherited.begin(), inherited.end());

  const auto convertElement = [&](Element& element, ElementType* target, const std::vector<EdgeSpec>& specs) {
    if (tabled)
      convertByTable(element, target, specs, table, oldSet, newNodes.get(), oldCount);
    else
      convertElementNodes(&element, target, specs, edges, oldSet, newNodes.get());
  };
  SpecsOf volumeSpecs(volumeEdgeSpecs);
  SpecsOf surfaceSpecs(surfaceEdgeSpecs);
  for (VolumeElement& element : elements.volumeElements) {
    const std::vector<EdgeSpec>& specs = volumeSpecs(element.elementType);
    if (ElementType* target = secondOrderOf(element.elementType); target != nullptr && !specs.empty()) {
      convertElement(element, target, specs);
      ++summary.volume_elements;
    } else {
      for (Node*& node : element.nodes) node = movedNode(node, oldSet, newNodes.get());
    }
  }
  for (SurfaceElement& element : elements.surfaceElements) {
    const std::vector<EdgeSpec>& specs = surfaceSpecs(element.elementType);
    if (ElementType* target = secondOrderOf(element.elementType); target != nullptr && !specs.empty()) {
      convertElement(element, target, specs);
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
