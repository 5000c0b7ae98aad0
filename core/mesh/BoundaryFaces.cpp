// Boundary faces of a mesh: the surface elements matched to the volume faces
// they lie on, or else the volume faces that no second element shares.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"

namespace fem {

namespace {

using boundary_face_detail::computeFaceGeometry;
using boundary_face_detail::elementMaterialId;
using boundary_face_detail::kFaceCorners;
using boundary_face_detail::keyCornerCount;
using boundary_face_detail::sortedVertexKey;

// Mean of the element's non-null nodes.
void elementCentroid(const Element& element, double* centroid) {
  centroid[0] = centroid[1] = centroid[2] = 0.0;
  int count = 0;
  for (const Node* node : element.nodes) {
    if (node == nullptr) continue;
    centroid[0] += node->x;
    centroid[1] += node->y;
    centroid[2] += node->z;
    ++count;
  }
  if (count > 0)
    for (int c = 0; c < 3; ++c) centroid[c] /= count;
}

std::vector<int> idsOf(Node* const* nodes, int m) {
  std::vector<int> ids;
  for (int j = 0; j < m; ++j)
    if (nodes[j] != nullptr) ids.push_back(nodes[j]->id);
  return ids;
}

// Corner count of a surface element's key, never beyond its node array.
int surfaceKeyCorners(const SurfaceElement& element) {
  const SurfaceElementType* type = element.surfaceType();
  const int n = type != nullptr ? keyCornerCount(type) : element.no_nodes();
  return n < element.no_nodes() ? n : element.no_nodes();
}

// One outward face of a volume element, as both face walks see it.
struct VolumeFace {
  const VolumeElement& element;
  int local_face_id;
  SurfaceElementType* type;
  Node* const* nodes;    // the face's nodes in outward order
  int corners;           // of them, the corners the key is made of
  const double* centre;  // the element's centroid
  std::vector<int>& key;
};

// Calls visit on every face of every volume element that has a type and at
// least three distinct corners, elements and faces in mesh order.
template <class Visit>
void forEachVolumeFace(const Mesh& mesh, Visit visit) {
  Node* buffer[9];
  for (const VolumeElement& element : mesh.elementSet->volumeElements) {
    const int faces = element.no_faces();
    if (faces == 0) continue;
    double centre[3];
    elementCentroid(element, centre);
    for (int j = 0; j < faces; ++j) {
      SurfaceElementType* type = element.setSurfaceNodes(buffer, j, VolumeElement::OUTWARD, 0);
      if (type == nullptr) continue;
      const int n = keyCornerCount(type);
      std::vector<int> key = sortedVertexKey(buffer, n);
      if (key.size() < kFaceCorners) continue;
      visit(VolumeFace{element, j, type, buffer, n, centre, key});
    }
  }
}

// Sorted corner ids of a face, held in place: volume faces have at most
// four corners. Ordered as the ids' vectors would be.
struct FaceKey {
  int n = 0;
  int ids[4] = {0, 0, 0, 0};
  bool operator<(const FaceKey& other) const {
    return std::lexicographical_compare(ids, ids + n, other.ids, other.ids + other.n);
  }
  bool operator==(const FaceKey& other) const { return n == other.n && std::equal(ids, ids + n, other.ids); }
};

// The distinct corner ids, as sortedVertexKey makes them. False when the
// face has no corner ids or more than a key holds.
bool makeFaceKey(Node* const* nodes, int n, FaceKey& key) {
  key.n = 0;
  if (nodes == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    if (nodes[i] == nullptr) continue;
    // Insertion into the sorted prefix: at most four ids.
    const int id = nodes[i]->id;
    if (std::find(key.ids, key.ids + key.n, id) != key.ids + key.n) continue;
    if (key.n == 4) return false;
    int at = key.n++;
    for (; at > 0 && key.ids[at - 1] > id; --at) key.ids[at] = key.ids[at - 1];
    key.ids[at] = id;
  }
  return key.n > 0;
}

// One volume face in the index: its key and where it comes from. `walk` is
// its place in the walk over elements and faces, so equal keys keep that
// order after sorting.
struct FaceEntry {
  FaceKey key;
  int walk = 0;
  int element = 0;  // index in the volume element vector
  int face = 0;
  bool operator<(const FaceEntry& other) const {
    if (key < other.key) return true;
    if (other.key < key) return false;
    return walk < other.walk;
  }
};

// Sorts the entries by (key, walk). Keys compare by their smallest id
// first, so when those ids are compact the entries are moved to the place
// of that id in the array itself (counting, linear, no second array) and
// only each short run of one smallest id is sorted: the order of one global
// sort at a fraction of its cost.
void sortFaceEntries(std::vector<FaceEntry>& entries) {
  if (entries.size() < 2) return;
  int low = entries[0].key.ids[0], high = low;
  for (const FaceEntry& entry : entries) {
    low = std::min(low, entry.key.ids[0]);
    high = std::max(high, entry.key.ids[0]);
  }
  const long long range = static_cast<long long>(high) - low + 1;
  if (range > 4 * static_cast<long long>(entries.size()) + 1024) {
    std::sort(entries.begin(), entries.end());
    return;
  }
  const auto bucketOf = [low](const FaceEntry& entry) { return static_cast<std::size_t>(entry.key.ids[0] - low); };
  std::vector<int> start(static_cast<std::size_t>(range) + 1, 0);
  for (const FaceEntry& entry : entries) ++start[bucketOf(entry) + 1];
  for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  // Every swap puts one entry into its bucket for good.
  std::vector<int> next(start.begin(), start.end() - 1);
  for (std::size_t b = 0; b + 1 < start.size(); ++b) {
    while (next[b] < start[b + 1]) {
      FaceEntry& at = entries[static_cast<std::size_t>(next[b])];
      const std::size_t home = bucketOf(at);
      if (home == b)
        ++next[b];
      else
        std::swap(at, entries[static_cast<std::size_t>(next[home]++)]);
    }
  }
  // Runs hold the few faces around one node.
  for (std::size_t b = 0; b + 1 < start.size(); ++b) {
    FaceEntry* first = entries.data() + start[b];
    FaceEntry* last = entries.data() + start[b + 1];
    if (last - first > 24) {
      std::sort(first, last);
      continue;
    }
    for (FaceEntry* at = first + 1; at < last; ++at) {
      if (!(*at < at[-1])) continue;
      const FaceEntry moving = *at;
      FaceEntry* to = at;
      for (; to > first && moving < to[-1]; --to) *to = to[-1];
      *to = moving;
    }
  }
}

// Every volume face with a type and a corner key, sorted by key. Only keys
// and positions are kept: the geometry is computed later for the faces
// that are used, so the cost is one sort over all faces.
std::vector<FaceEntry> sortedVolumeFaces(const Mesh& mesh) {
  std::vector<FaceEntry> entries;
  const auto& elements = mesh.elementSet->volumeElements;
  size_t total = 0;
  for (const VolumeElement& element : elements) total += static_cast<size_t>(element.no_faces());
  entries.reserve(total);
  Node* buffer[9];
  int walk = 0;
  for (size_t e = 0; e < elements.size(); ++e) {
    const VolumeElement& element = elements[e];
    const int faces = element.no_faces();
    for (int j = 0; j < faces; ++j) {
      SurfaceElementType* type = element.setSurfaceNodes(buffer, j, VolumeElement::OUTWARD, 0);
      if (type == nullptr) continue;
      FaceEntry entry;
      if (!makeFaceKey(buffer, keyCornerCount(type), entry.key) ||
          entry.key.n < static_cast<int>(kFaceCorners))
        continue;
      entry.walk = walk++;
      entry.element = static_cast<int>(e);
      entry.face = j;
      entries.push_back(entry);
    }
  }
  sortFaceEntries(entries);
  return entries;
}

// Fills the face's parent, geometry and (when asked) node ids from its
// volume face, as the face walk sees it (outward nodes, the element's
// centroid as the reference point).
void describeVolumeFace(const Mesh& mesh, const FaceEntry& entry, BoundaryFace& face, bool nodeIds = true) {
  const VolumeElement& element = mesh.elementSet->volumeElements[entry.element];
  Node* buffer[9];
  SurfaceElementType* type = element.setSurfaceNodes(buffer, entry.face, VolumeElement::OUTWARD, 0);
  double centre[3];
  elementCentroid(element, centre);
  face.parent_element_id = element.id;
  face.local_face_id = entry.face;
  face.material_id = elementMaterialId(element);
  if (nodeIds) face.node_ids = idsOf(buffer, type->no_nodes);
  computeFaceGeometry(type, buffer, keyCornerCount(type), centre, face.centroid, face.normal,
                      face.area);
}

// The volume faces that carry each surface element's corner key: how many,
// and the first in the walk over elements and faces. Only the surface keys
// are indexed; the volume faces stream past once, and an element with fewer
// than three nodes among the keys' corners (most of a body) is passed over
// without its faces being made. Nothing of size of all faces is kept.
class SurfaceKeyMatches {
 public:
  struct Match {
    int count = 0;
    FaceEntry first;
  };

  explicit SurfaceKeyMatches(const Mesh& mesh) {
    const auto& surfaces = mesh.elementSet->surfaceElements;
    slotOf.assign(surfaces.size(), -1);
    std::vector<std::pair<FaceKey, std::size_t>> keyed;
    for (std::size_t s = 0; s < surfaces.size(); ++s) {
      const SurfaceElement& element = surfaces[s];
      if (element.elementType == nullptr || element.nodes.empty()) continue;
      const int n = surfaceKeyCorners(element);
      FaceKey key;
      // A key of fewer corners than a volume face has matches none.
      if (n <= 1 || !makeFaceKey(element.nodes.data(), n, key) || key.n < static_cast<int>(kFaceCorners))
        continue;
      keyed.emplace_back(key, s);
    }
    if (keyed.empty()) return;
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<FaceKey, std::size_t>& a, const std::pair<FaceKey, std::size_t>& b) {
                return a.first < b.first;
              });
    for (const auto& entry : keyed) {
      if (keys.empty() || !(keys.back() == entry.first)) keys.push_back(entry.first);
      slotOf[entry.second] = static_cast<int>(keys.size()) - 1;
    }
    matches.resize(keys.size());
    markCorners();

    const auto& elements = mesh.elementSet->volumeElements;
    Node* buffer[9];
    for (std::size_t e = 0; e < elements.size(); ++e) {
      const VolumeElement& element = elements[e];
      if (!mayHoldKeyedFace(element)) continue;
      const int faces = element.no_faces();
      for (int j = 0; j < faces; ++j) {
        SurfaceElementType* type = element.setSurfaceNodes(buffer, j, VolumeElement::OUTWARD, 0);
        if (type == nullptr) continue;
        FaceKey key;
        if (!makeFaceKey(buffer, keyCornerCount(type), key) || key.n < static_cast<int>(kFaceCorners)) continue;
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || !(*at == key)) continue;
        Match& match = matches[static_cast<std::size_t>(at - keys.begin())];
        if (match.count++ == 0) {
          match.first.key = key;
          match.first.element = static_cast<int>(e);
          match.first.face = j;
        }
      }
    }
  }

  // The match of the surface element at this position; null when its key
  // can match no volume face.
  const Match* of(std::size_t surface) const {
    const int slot = surface < slotOf.size() ? slotOf[surface] : -1;
    return slot >= 0 ? &matches[static_cast<std::size_t>(slot)] : nullptr;
  }

 private:
  std::vector<FaceKey> keys;   // distinct, ascending
  std::vector<Match> matches;  // one per key
  std::vector<int> slotOf;     // key of each surface element, -1 for none
  // The keys' corner ids, marked over their range when it is compact.
  int lowId = 0;
  std::vector<char> marked;
  bool everyElement = true;

  void markCorners() {
    int low = keys.front().ids[0], high = low;
    for (const FaceKey& key : keys) {
      low = std::min(low, key.ids[0]);
      high = std::max(high, key.ids[key.n - 1]);
    }
    const long long range = static_cast<long long>(high) - low + 1;
    if (range > 16 * static_cast<long long>(keys.size()) + (1 << 20)) return;  // spread ids: walk all
    lowId = low;
    marked.assign(static_cast<std::size_t>(range), 0);
    for (const FaceKey& key : keys)
      for (int i = 0; i < key.n; ++i) marked[static_cast<std::size_t>(key.ids[i] - low)] = 1;
    everyElement = false;
  }

  bool isCorner(const Node* node) const {
    if (node == nullptr) return false;
    const long long at = static_cast<long long>(node->id) - lowId;
    return at >= 0 && at < static_cast<long long>(marked.size()) && marked[static_cast<std::size_t>(at)] != 0;
  }

  // A face matching a key has three distinct corners among its element's
  // nodes, every one a key's corner.
  bool mayHoldKeyedFace(const VolumeElement& element) const {
    if (everyElement) return true;
    std::size_t held = 0;
    for (const Node* node : element.nodes) held += isCorner(node) ? 1 : 0;
    return held >= kFaceCorners;
  }
};

}  // namespace

namespace boundary_face_detail {

VolumeFaceReferenceMap buildVolumeFaceReferenceMap(Mesh* mesh) {
  VolumeFaceReferenceMap map;
  if (mesh == nullptr || !mesh->elementSet) return map;
  forEachVolumeFace(*mesh, [&map](const VolumeFace& f) {
    VolumeFaceReference reference;
    reference.element_id = f.element.id;
    reference.local_face_id = f.local_face_id;
    reference.material_id = elementMaterialId(f.element);
    for (int c = 0; c < 3; ++c) reference.element_centroid[c] = f.centre[c];
    computeFaceGeometry(f.type, f.nodes, f.corners, f.centre, reference.centroid,
                        reference.normal, reference.area);
    reference.node_ids = idsOf(f.nodes, f.type->no_nodes);
    map[std::move(f.key)].push_back(std::move(reference));
  });
  return map;
}

std::vector<std::vector<VolumeFaceSlot>> groupVolumeFacesByKey(Mesh* mesh) {
  std::vector<std::vector<VolumeFaceSlot>> groups;
  if (mesh == nullptr || !mesh->elementSet) return groups;
  const std::vector<FaceEntry> entries = sortedVolumeFaces(*mesh);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || !(entries[i].key == entries[i - 1].key)) groups.emplace_back();
    groups.back().push_back({entries[i].element, entries[i].face});
  }
  return groups;
}

std::vector<VolumeFaceSlot> unpairedVolumeFaces(Mesh* mesh) {
  std::vector<VolumeFaceSlot> slots;
  if (mesh == nullptr || !mesh->elementSet) return slots;
  const std::vector<FaceEntry> entries = sortedVolumeFaces(*mesh);
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t next = i + 1;
    while (next < entries.size() && entries[next].key == entries[i].key) ++next;
    if (next == i + 1) slots.push_back({entries[i].element, entries[i].face});
    i = next;
  }
  return slots;
}

VolumeFaceReference describeVolumeFaceReference(Mesh* mesh, const VolumeFaceSlot& slot) {
  const VolumeElement& element = mesh->elementSet->volumeElements[static_cast<std::size_t>(slot.element_index)];
  Node* buffer[9];
  SurfaceElementType* type = element.setSurfaceNodes(buffer, slot.local_face_id, VolumeElement::OUTWARD, 0);
  VolumeFaceReference reference;
  reference.element_id = element.id;
  reference.local_face_id = slot.local_face_id;
  reference.material_id = elementMaterialId(element);
  elementCentroid(element, reference.element_centroid);
  if (type == nullptr) return reference;
  computeFaceGeometry(type, buffer, keyCornerCount(type), reference.element_centroid, reference.centroid,
                      reference.normal, reference.area);
  reference.node_ids = idsOf(buffer, type->no_nodes);
  return reference;
}

std::vector<BoundaryFace> extractExplicitSurfaceFaces(Mesh* mesh) {
  std::vector<BoundaryFace> faces;
  if (mesh == nullptr || !mesh->elementSet || mesh->elementSet->surfaceElements.empty())
    return faces;

  double centre[3] = {0.0, 0.0, 0.0};
  if (mesh->nodeSet && mesh->nodeSet->nodes && mesh->nodeSet->no_nodes > 0) {
    const int count = mesh->nodeSet->no_nodes;
    for (int i = 0; i < count; ++i) {
      centre[0] += mesh->nodeSet->nodes[i].x;
      centre[1] += mesh->nodeSet->nodes[i].y;
      centre[2] += mesh->nodeSet->nodes[i].z;
    }
    for (double& c : centre) c /= count;
  }

  const SurfaceKeyMatches matches(*mesh);
  const auto& surfaces = mesh->elementSet->surfaceElements;
  for (std::size_t s = 0; s < surfaces.size(); ++s) {
    const SurfaceElement& element = surfaces[s];
    if (element.elementType == nullptr || element.nodes.empty()) continue;
    SurfaceElementType* type = element.surfaceType();
    if (type != nullptr && element.no_nodes() < type->no_nodes) type = nullptr;  // short node array
    const int n = surfaceKeyCorners(element);
    if (n <= 1) continue;
    BoundaryFace face;
    face.face_id = static_cast<int>(faces.size()) + 1;
    face.boundary_group_id = face.material_id = elementMaterialId(element);
    face.node_ids = idsOf(element.nodes.data(), element.no_nodes());

    const SurfaceKeyMatches::Match* match = matches.of(s);
    if (match != nullptr && match->count > 0) {
      // The face keeps the surface element's node ids.
      describeVolumeFace(*mesh, match->first, face, false);
      face.adjacent_element_count = match->count;
    } else {
      computeFaceGeometry(type, element.nodes.data(), n, centre, face.centroid, face.normal,
                          face.area);
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

}  // namespace boundary_face_detail

std::vector<BoundaryFace> extractBoundaryFaces(Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return {};
  std::vector<BoundaryFace> explicitFaces = boundary_face_detail::extractExplicitSurfaceFaces(mesh);
  if (!explicitFaces.empty()) return explicitFaces;

  // Surface property of each surface element's corner set (a later element
  // replaces an earlier one).
  std::map<FaceKey, int> surfaceGroup;
  for (const SurfaceElement& element : mesh->elementSet->surfaceElements) {
    if (element.elementType == nullptr) continue;
    FaceKey key;
    if (makeFaceKey(element.nodes.data(), surfaceKeyCorners(element), key))
      surfaceGroup[key] = elementMaterialId(element);
  }

  // A face met once is on the boundary; met twice or more it is interior.
  // The faces come out in the order of their sorted corner ids.
  const std::vector<FaceEntry> volumeFaces = sortedVolumeFaces(*mesh);
  std::vector<BoundaryFace> faces;
  for (size_t i = 0; i < volumeFaces.size();) {
    size_t next = i + 1;
    while (next < volumeFaces.size() && volumeFaces[next].key == volumeFaces[i].key) ++next;
    if (next == i + 1) {
      BoundaryFace face;
      face.face_id = static_cast<int>(faces.size()) + 1;
      describeVolumeFace(*mesh, volumeFaces[i], face);
      face.adjacent_element_count = 1;
      const auto group = surfaceGroup.find(volumeFaces[i].key);
      face.boundary_group_id = group != surfaceGroup.end() ? group->second : 0;
      faces.push_back(std::move(face));
    }
    i = next;
  }
  return faces;
}

namespace {

// The boundary faces as the mesh keeps them with its derived data.
struct BoundaryFaceList : Mesh::DerivedData {
  std::vector<BoundaryFace> faces;
};

}  // namespace

std::shared_ptr<const std::vector<BoundaryFace>> boundaryFacesOf(Mesh* mesh) {
  if (mesh == nullptr) return std::make_shared<const std::vector<BoundaryFace>>();
  const std::shared_ptr<BoundaryFaceList> kept = mesh->derivedData<BoundaryFaceList>([mesh] {
    auto list = std::make_shared<BoundaryFaceList>();
    list->faces = extractBoundaryFaces(mesh);
    return list;
  });
  // The caller holds the list itself, which outlives a drop.
  return std::shared_ptr<const std::vector<BoundaryFace>>(kept, &kept->faces);
}

}  // namespace fem
