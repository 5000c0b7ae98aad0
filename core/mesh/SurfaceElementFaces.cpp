#include "core/mesh/SurfaceElementFaces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/elements/SurfaceElementTables.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodePlaces.h"

namespace fem {

namespace {

using boundary_face_detail::kFaceCorners;
using boundary_face_detail::keyCornerCount;

// A face as a list of nodes in the order of its type.
struct FaceNodes {
  const SurfaceElementType* type = nullptr;
  Node* const* nodes = nullptr;
  int n = 0;
};

// A short list held in place: a face has nine nodes at most, and so at
// most as many corners and edges. Compared item by item, as a vector is.
template <class T, int N>
struct Few {
  int size = 0;
  T items[N];
  void push(const T& item) { items[size++] = item; }
  T* begin() { return items; }
  T* end() { return items + size; }
  const T& operator[](int k) const { return items[k]; }
  bool operator==(const Few& other) const {
    return size == other.size && std::equal(items, items + size, other.items);
  }
  bool operator!=(const Few& other) const { return !(*this == other); }
  // Ascending, by insertion: a handful of items.
  void sort() {
    for (int k = 1; k < size; ++k) {
      const T moving = items[k];
      int at = k;
      for (; at > 0 && moving < items[at - 1]; --at) items[at] = items[at - 1];
      items[at] = moving;
    }
  }
};

constexpr int kMaxFaceNodes = 9;
using NodeList = Few<const Node*, kMaxFaceNodes>;

// The corners round the face, a node repeated next to itself (a collapsed
// side) once.
NodeList cornerCycle(const FaceNodes& face) {
  NodeList cycle;
  const int corners = std::min(std::min(keyCornerCount(face.type), face.n), kMaxFaceNodes);
  for (int i = 0; i < corners; ++i)
    if (cycle.size == 0 || cycle[cycle.size - 1] != face.nodes[i]) cycle.push(face.nodes[i]);
  while (cycle.size > 1 && cycle[0] == cycle[cycle.size - 1]) --cycle.size;
  return cycle;
}

// Whether b runs round the same cycle as a, from any corner either way.
bool sameCycle(const NodeList& a, const NodeList& b) {
  const int m = a.size;
  if (m != b.size) return false;
  for (int start = 0; start < m; ++start)
    for (const bool reversed : {false, true}) {
      bool same = true;
      for (int k = 0; k < m && same; ++k) same = a[k] == b[(reversed ? start + m - k : start + k) % m];
      if (same) return true;
    }
  return false;
}

// Each mid-side node with the two corners of its edge (the edge's ends in
// address order), sorted; the centre of a 9-node face as an edge of its own.
// Edges collapsed to one node carry nothing the other face could lack: the
// node sets are compared first.
using MidsideEdge = std::array<const Node*, 3>;
using EdgeList = Few<MidsideEdge, 5>;

EdgeList midsideEdges(const FaceNodes& face) {
  EdgeList edges;
  const int corners = face.type->no_vertices;
  const std::int32_t(*ends)[2] = nullptr;
  const std::uint16_t* mids = nullptr;
  int count = 0;
  if (corners == 4) {
    ends = table::SurfaceElementTables::edge_nodes_of_LQ;
    mids = table::SurfaceElementTables::mid_node_of_LQ;
    count = 4;
  } else if (corners == 3) {
    ends = table::SurfaceElementTables::edge_nodes_of_LT;
    mids = table::SurfaceElementTables::mid_node_of_L_Triangle;
    count = 3;
  }
  for (int e = 0; e < count; ++e) {
    const int mid = mids[e] - 1;
    if (mid >= face.n) continue;
    const Node* a = face.nodes[ends[e][0] - 1];
    const Node* b = face.nodes[ends[e][1] - 1];
    if (a == b) continue;
    edges.push({std::min(a, b), std::max(a, b), face.nodes[mid]});
  }
  if (corners == 4 && face.n == 9) edges.push({nullptr, nullptr, face.nodes[8]});
  edges.sort();
  return edges;
}

NodeList nodeSet(const FaceNodes& face) {
  NodeList set;
  for (int i = 0; i < face.n && i < kMaxFaceNodes; ++i) set.push(face.nodes[i]);
  set.sort();
  set.size = static_cast<int>(std::unique(set.begin(), set.end()) - set.begin());
  return set;
}

FaceFit fitOf(const FaceNodes& surface, const FaceNodes& face) {
  if (nodeSet(surface) != nodeSet(face)) return FaceFit::NO_FACE;
  if (sameCycle(cornerCycle(surface), cornerCycle(face)) && midsideEdges(surface) == midsideEdges(face))
    return FaceFit::FACE;
  return FaceFit::REORDERED;
}

// The surface element as a face, or an empty one when it has no surface
// type with a Gauss rule or misses a node.
FaceNodes surfaceFace(const SurfaceElement& element) {
  FaceNodes face;
  const SurfaceElementType* type = element.surfaceType();
  if (type == nullptr || type->no_nodes > element.no_nodes() || type->no_vertices < 3) return face;
  for (int i = 0; i < type->no_nodes; ++i)
    if (element.nodes[static_cast<std::size_t>(i)] == nullptr) return face;
  face.type = type;
  face.nodes = element.nodes.data();
  face.n = type->no_nodes;
  return face;
}

// The distinct ids of a face's non-null nodes among its first n, ascending,
// held in place (a face has at most nine nodes); ordered as the vectors of
// those ids would be.
struct IdKey {
  int n = 0;
  int ids[9];
  bool operator<(const IdKey& other) const {
    return std::lexicographical_compare(ids, ids + n, other.ids, other.ids + other.n);
  }
  bool operator==(const IdKey& other) const { return n == other.n && std::equal(ids, ids + n, other.ids); }
};

IdKey idKey(Node* const* nodes, int n) {
  IdKey key;
  for (int i = 0; i < n && i < 9; ++i) {
    if (nodes[i] == nullptr) continue;
    const int id = nodes[i]->id;
    int at = key.n;
    for (; at > 0 && key.ids[at - 1] > id; --at) {}
    if (at > 0 && key.ids[at - 1] == id) continue;
    for (int j = key.n; j > at; --j) key.ids[j] = key.ids[j - 1];
    key.ids[at] = id;
    ++key.n;
  }
  return key;
}

// A key of distinct node ids and the place of the element it belongs to.
using Keyed = std::pair<IdKey, std::size_t>;

// A better verdict replaces a worse one; the first face of a verdict stays.
int rank(FaceFit fit, int volumeElementId) {
  if (fit == FaceFit::FACE) return 3;
  if (fit == FaceFit::REORDERED) return 2;
  return volumeElementId != 0 ? 1 : 0;
}

}  // namespace

std::vector<SurfaceElementFace> findSurfaceElementFaces(const Mesh& mesh,
                                                        const std::vector<std::size_t>& surfacePositions) {
  std::vector<SurfaceElementFace> verdicts(surfacePositions.size());
  if (!mesh.elementSet) return verdicts;
  const std::vector<SurfaceElement>& surfaces = mesh.elementSet->surfaceElements;

  // The elements asked about, by the distinct ids of all their nodes (a face
  // in any order has those) and of their corners (a face with more nodes
  // has those).
  std::vector<Keyed> byNodes, byCorners;
  std::vector<FaceNodes> asFaces(surfacePositions.size());
  for (std::size_t k = 0; k < surfacePositions.size(); ++k) {
    if (surfacePositions[k] >= surfaces.size()) continue;
    asFaces[k] = surfaceFace(surfaces[surfacePositions[k]]);
    const FaceNodes& face = asFaces[k];
    if (face.type == nullptr) continue;
    const IdKey corners = idKey(face.nodes, keyCornerCount(face.type));
    if (corners.n < static_cast<int>(kFaceCorners)) continue;
    byNodes.emplace_back(idKey(face.nodes, face.n), k);
    byCorners.emplace_back(corners, k);
  }
  if (byNodes.empty()) return verdicts;
  const auto keyThenPlace = [](const Keyed& a, const Keyed& b) {
    return a.first < b.first || (a.first == b.first && a.second < b.second);
  };
  std::sort(byNodes.begin(), byNodes.end(), keyThenPlace);
  std::sort(byCorners.begin(), byCorners.end(), keyThenPlace);

  // A volume face meets an element asked about only when its corners, three
  // at least, are nodes of that element: a volume element with fewer than
  // three such nodes (most of a body, away from its surface), and a face
  // with a corner that is none, has nothing to look up.
  // Nodes are placed in the node array by their address alone.
  const Node* base = mesh.nodeSet ? mesh.nodeSet->nodes.get() : nullptr;
  const int count = base != nullptr ? std::max(mesh.nodeSet->no_nodes, 0) : 0;
  const auto placeOf = [base, count](const Node* node) { return NodePlaces::ofNodeIn(base, count, node); };
  std::vector<char> asked(static_cast<std::size_t>(count), 0);
  bool askedElsewhere = false;  // a node outside the node array: no element is passed over
  for (const FaceNodes& face : asFaces)
    for (int i = 0; i < face.n; ++i) {
      const int at = placeOf(face.nodes[i]);
      if (at >= 0) asked[static_cast<std::size_t>(at)] = 1;
      else askedElsewhere = true;
    }
  const auto isAsked = [&](const Node* node) {
    if (askedElsewhere) return true;
    const int at = placeOf(node);
    return at >= 0 && asked[static_cast<std::size_t>(at)] != 0;
  };
  const auto mayHaveAskedFaces = [&](const VolumeElement& element) {
    std::size_t held = 0;
    for (const Node* node : element.nodes) held += isAsked(node);
    return held >= kFaceCorners;
  };

  Node* buffer[9];
  for (const VolumeElement& element : mesh.elementSet->volumeElements) {
    if (!mayHaveAskedFaces(element)) continue;
    const int faces = element.no_faces();
    for (int j = 0; j < faces; ++j) {
      const SurfaceElementType* type = element.setSurfaceNodes(buffer, j, VolumeElement::OUTWARD, 0);
      if (type == nullptr || std::find(buffer, buffer + type->no_nodes, nullptr) != buffer + type->no_nodes)
        continue;
      const int corners = std::min(keyCornerCount(type), type->no_nodes);
      if (!std::all_of(buffer, buffer + corners, isAsked)) continue;
      const FaceNodes face{type, buffer, type->no_nodes};
      const auto judge = [&](const std::vector<Keyed>& index, const IdKey& key) {
        auto at = std::lower_bound(index.begin(), index.end(), key,
                                   [](const Keyed& entry, const IdKey& sought) { return entry.first < sought; });
        for (; at != index.end() && at->first == key; ++at) {
          SurfaceElementFace& verdict = verdicts[at->second];
          const FaceFit fit = fitOf(asFaces[at->second], face);
          if (rank(fit, element.id) <= rank(verdict.fit, verdict.volumeElementId)) continue;
          verdict.fit = fit;
          verdict.volumeElementId = element.id;
          verdict.localFace = j;
        }
      };
      judge(byNodes, idKey(buffer, type->no_nodes));
      judge(byCorners, idKey(buffer, keyCornerCount(type)));
    }
  }
  return verdicts;
}

}  // namespace fem
