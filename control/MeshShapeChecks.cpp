#include "control/MeshShapeChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "assembly/SourceFaces.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/Warning.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace controller {

namespace {

// At most this many ids are named in a warning.
constexpr std::size_t kNamedIds = 5;

std::string idList(const std::vector<int>& ids) {
  std::string text;
  for (std::size_t k = 0; k < ids.size() && k < kNamedIds; ++k) text += (k == 0 ? "" : ", ") + std::to_string(ids[k]);
  if (ids.size() > kNamedIds) text += ", ...";
  return text;
}

// Per position of the node array: whether an element of the kinds asked
// for uses the node.
std::vector<char> usedNodes(const fem::Mesh& mesh, bool volumes, bool surfaces) {
  const int count = mesh.nodeSet->no_nodes;
  std::vector<char> used(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  const fem::Node* first = mesh.nodeSet->nodes.get();
  auto mark = [&](const std::vector<fem::Node*>& nodes) {
    for (const fem::Node* node : nodes) {
      const std::ptrdiff_t at = node - first;
      if (node != nullptr && at >= 0 && at < count) used[static_cast<std::size_t>(at)] = 1;
    }
  };
  if (volumes)
    for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) mark(element.nodes);
  if (surfaces)
    for (const fem::SurfaceElement& element : mesh.elementSet->surfaceElements) mark(element.nodes);
  return used;
}

// Sorts items by a 64-bit key, eleven bits at a time from the lowest: a
// few counting passes, linear in the number of items, for the hundreds of
// thousands of nodes or elements a mesh holds, where a comparison sort
// costs several times as much. Stable; a pass in which every key has the
// same digit is skipped. The counts of every digit are taken in one read of
// the items: moving them never changes how many keys hold a digit.
template <class Item, class Key>
void radixSort(std::vector<Item>& items, Key key) {
  constexpr int kDigit = 11;
  constexpr int kPasses = (64 + kDigit - 1) / kDigit;
  constexpr std::size_t kBuckets = std::size_t(1) << kDigit;
  std::vector<std::size_t> starts(kPasses * (kBuckets + 1), 0);
  for (const Item& item : items) {
    const std::uint64_t value = key(item);
    for (int pass = 0; pass < kPasses; ++pass)
      ++starts[pass * (kBuckets + 1) + ((value >> (pass * kDigit)) & (kBuckets - 1)) + 1];
  }
  std::vector<Item> moved(items.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    std::size_t* start = starts.data() + pass * (kBuckets + 1);
    if (std::find(start, start + kBuckets + 1, items.size()) != start + kBuckets + 1) continue;
    for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
    const int shift = pass * kDigit;
    for (const Item& item : items) moved[start[(key(item) >> shift) & (kBuckets - 1)]++] = item;
    items.swap(moved);
  }
}

// The first element of a run of equal keys and an element that repeats it.
struct Repeat {
  std::size_t earlier = 0;
  std::size_t later = 0;
};

// An element's key: its tag, then the distinct ids of its nodes, ascending.
template <class Element, class Tag>
void elementKey(const Element& element, Tag tag, std::vector<int>& key) {
  key.resize(1 + element.nodes.size());
  key[0] = tag(element);
  // Each id inserted into the ascending ids before it, a repeat dropped: an
  // element has a few dozen nodes at most.
  std::size_t size = 1;
  for (const fem::Node* node : element.nodes) {
    const int id = node != nullptr ? node->id : 0;
    std::size_t at = size;
    for (; at > 1 && key[at - 1] > id; --at) {
    }
    if (at > 1 && key[at - 1] == id) continue;
    for (std::size_t k = size; k > at; --k) key[k] = key[k - 1];
    key[at] = id;
    ++size;
  }
  key.resize(size);
}

// 64 bits of a key (splitmix64's finaliser over its values): equal keys give
// equal values, others rarely.
std::uint64_t keyHash(const std::vector<int>& key) {
  std::uint64_t hash = key.size();
  for (const int value : key) {
    hash += 0x9e3779b97f4a7c15ULL + static_cast<std::uint32_t>(value);
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
    hash ^= hash >> 31;
  }
  return hash;
}

// Elements with equal keys (elementKey): the count of those that repeat an
// earlier one and the pair whose later element comes first. The keys'
// hashes are sorted; only the few elements that share a hash are compared
// by their keys, so no key is kept for the others.
template <class Element, class Tag>
std::pair<std::size_t, Repeat> repeatedElements(const std::vector<Element>& elements, Tag tag) {
  std::size_t count = 0;
  Repeat first{0, elements.size()};
  std::vector<std::uint64_t> hashes(elements.size());
  std::vector<int> key;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    elementKey(elements[k], tag, key);
    hashes[k] = keyHash(key);
  }
  std::vector<std::uint64_t> sorted = hashes;
  radixSort(sorted, [](std::uint64_t hash) { return hash; });
  std::vector<std::uint64_t> shared;  // hashes of two elements or more, ascending
  for (std::size_t at = 1; at < sorted.size(); ++at)
    if (sorted[at] == sorted[at - 1] && (shared.empty() || shared.back() != sorted[at])) shared.push_back(sorted[at]);
  if (shared.empty()) return {count, first};
  std::vector<std::pair<std::uint64_t, std::size_t>> hashed;  // the elements sharing a hash, by hash and place
  for (std::size_t k = 0; k < elements.size(); ++k)
    if (std::binary_search(shared.begin(), shared.end(), hashes[k])) hashed.emplace_back(hashes[k], k);
  std::sort(hashed.begin(), hashed.end());
  for (std::size_t begin = 0, end = 0; begin < hashed.size(); begin = end) {
    for (end = begin + 1; end < hashed.size() && hashed[end].first == hashed[begin].first; ++end) {
    }
    if (end - begin < 2) continue;
    // Keys and places of the elements sharing a hash, sorted by key and
    // place: a run of equal keys starts with its first element.
    std::vector<std::pair<std::vector<int>, std::size_t>> run;
    for (std::size_t at = begin; at < end; ++at) {
      elementKey(elements[hashed[at].second], tag, key);
      run.emplace_back(key, hashed[at].second);
    }
    std::sort(run.begin(), run.end());
    for (std::size_t at = 1, head = 0; at < run.size(); ++at) {
      if (run[at].first != run[head].first) {
        head = at;
        continue;
      }
      ++count;
      if (run[at].second < first.later) first = {run[head].second, run[at].second};
    }
  }
  return {count, first};
}

}  // namespace

void warnUnusedNodes(const fem::Mesh& mesh, const std::string& meshFile) {
  if (!mesh.nodeSet || !mesh.nodeSet->nodes || !mesh.elementSet) return;
  const std::vector<char> used = usedNodes(mesh, true, true);
  std::vector<int> unused;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i)
    if (!used[static_cast<std::size_t>(i)]) unused.push_back(mesh.nodeSet->nodes[i].id);
  if (unused.empty()) return;
  std::sort(unused.begin(), unused.end());
  utility::warn("the mesh file \"" + meshFile + "\": " + std::to_string(unused.size()) +
                " nodes belong to no element (node " + idList(unused) +
                "); they take no part in the model, and their results are written as 0");
}

void warnHangingMidsideNodes(const fem::Mesh& mesh) {
  if (!mesh.elementSet) return;
  // Only a mesh of both linear and quadratic volume elements can leave
  // mid-side nodes hanging.
  // Which it is follows from the element's type alone: each run of one type
  // is looked at once.
  bool linear = false, quadratic = false;
  const fem::ElementType* lastType = nullptr;
  bool looked = false;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    if (looked && element.elementType == lastType) continue;
    looked = true;
    lastType = element.elementType;
    for (int j = 0; j < element.no_faces() && j < 1; ++j) {
      fem::Node* nodes[9] = {};
      const fem::SurfaceElementType* type = element.setSurfaceNodes(nodes, j, fem::VolumeElement::OUTWARD, 0);
      if (type == nullptr) continue;
      (type->no_nodes > type->no_vertices ? quadratic : linear) = true;
    }
  }
  if (!linear || !quadratic) return;
  // Faces by their sorted corner nodes: whether a linear element has the
  // face, and the mid-side nodes the quadratic elements give it.
  struct Seen {
    bool linear = false;
    std::vector<const fem::Node*> midside;
  };
  std::map<std::vector<const fem::Node*>, Seen> faces;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    for (int j = 0; j < element.no_faces(); ++j) {
      fem::Node* nodes[9] = {};
      const fem::SurfaceElementType* type = element.setSurfaceNodes(nodes, j, fem::VolumeElement::OUTWARD, 0);
      if (type == nullptr || type->no_vertices <= 0) continue;
      std::vector<const fem::Node*> corners(nodes, nodes + type->no_vertices);
      std::sort(corners.begin(), corners.end());
      Seen& seen = faces[corners];
      if (type->no_nodes <= type->no_vertices) {
        seen.linear = true;
        continue;
      }
      for (int k = type->no_vertices; k < type->no_nodes && k < 9; ++k) seen.midside.push_back(nodes[k]);
    }
  }
  std::set<int> hanging;
  for (const auto& entry : faces) {
    if (!entry.second.linear) continue;
    for (const fem::Node* node : entry.second.midside)
      if (node != nullptr) hanging.insert(node->id);
  }
  if (hanging.empty()) return;
  utility::warn(std::to_string(hanging.size()) + " mid-side nodes of quadratic volume elements hang on faces that a "
                "linear element shares (the first: node " + std::to_string(*hanging.begin()) +
                "); the temperature is not continuous across those faces");
}

void warnCoincidentUnsharedNodes(const fem::Mesh& mesh) {
  if (!mesh.elementSet || !mesh.nodeSet || !mesh.nodeSet->nodes) return;
  // Bodies joined on purpose keep their coincident nodes apart.
  if (!conditions.thermal_network_input.interface_thermal_resistances.empty() ||
      !conditions.thermal_network_input.gap_thermal_couplings.empty() ||
      !conditions.contact_input.CONTACT_PAIRS.empty())
    return;
  // The nodes of volume elements in id order (the node array's), each
  // named by its position in the array.
  const std::vector<char> onVolumes = usedNodes(mesh, true, false);
  const fem::Node* const nodes = mesh.nodeSet->nodes.get();
  const std::size_t volumeNodes = static_cast<std::size_t>(std::count(onVolumes.begin(), onVolumes.end(), 1));
  if (volumeNodes < 2) return;
  const fem::Node& start = nodes[std::find(onVolumes.begin(), onVolumes.end(), 1) - onVolumes.begin()];
  double low[3] = {start.x, start.y, start.z};
  double high[3] = {low[0], low[1], low[2]};
  for (std::size_t i = 0; i < onVolumes.size(); ++i) {
    if (!onVolumes[i]) continue;
    const fem::Node* n = &nodes[i];
    const double p[3] = {n->x, n->y, n->z};
    for (int d = 0; d < 3; ++d) {
      low[d] = std::min(low[d], p[d]);
      high[d] = std::max(high[d], p[d]);
    }
  }
  const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                    (high[2] - low[2]) * (high[2] - low[2]));
  if (!(diagonal > 0.0) || !std::isfinite(diagonal)) return;
  // Coincident: closer than the mesh files' own precision (six digits) to
  // the size of the model; distinct nodes of any mesh lie much farther apart.
  const double tolerance = 1e-7 * diagonal;
  // Each node in its cell of a grid of side 8 tolerances (at most 1.25e6
  // cells along the diagonal, so a cell's three indices, counted from 1,
  // pack into 21 bits each): a coincident pair lies in one cell or in two
  // neighbouring ones. Sorted by cell, each node meets the nodes of its own
  // and the following neighbouring cells in one forward sweep, every pair
  // once.
  const double cell = 8.0 * tolerance;
  constexpr int kBits = 21;
  constexpr std::uint64_t kLast = (std::uint64_t(1) << kBits) - 2;  // room for the neighbour above
  const auto index = [&](double value, double from) {
    const double at = std::floor((value - from) / cell) + 1.0;
    if (!(at < static_cast<double>(kLast))) return kLast;  // a value past the box, or not a number
    return at >= 1.0 ? static_cast<std::uint64_t>(at) : std::uint64_t(1);
  };
  const auto pack = [](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return (x << (2 * kBits)) | (y << kBits) | z;
  };
  struct Placed {
    std::uint64_t cell;
    std::uint32_t order;  // position in the node array, the id order
  };
  std::vector<Placed> placed;
  placed.reserve(volumeNodes);
  for (std::size_t i = 0; i < onVolumes.size(); ++i) {
    if (!onVolumes[i]) continue;
    const fem::Node* n = &nodes[i];
    placed.push_back({pack(index(n->x, low[0]), index(n->y, low[1]), index(n->z, low[2])), static_cast<std::uint32_t>(i)});
  }
  radixSort(placed, [](const Placed& item) { return item.cell; });
  // The rows of cells (x, y) after a node's own that may hold its partners.
  constexpr int kRows = 4;
  constexpr std::int64_t kRow[kRows][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
  std::size_t rowStart[kRows] = {0, 0, 0, 0};  // move forward only: the cells asked for grow with the node's
  long long pairs = 0;
  std::uint32_t first[2] = {0, 0};  // the pair whose later node comes first in id order, then its earlier one
  const auto meet = [&](const Placed& a, const Placed& b) {
    const fem::Node* n = &nodes[a.order];
    const fem::Node* m = &nodes[b.order];
    const double ex = n->x - m->x, ey = n->y - m->y, ez = n->z - m->z;
    if (ex * ex + ey * ey + ez * ez > tolerance * tolerance) return;
    const std::uint32_t earlier = std::min(a.order, b.order), later = std::max(a.order, b.order);
    if (pairs++ == 0 || later < first[1] || (later == first[1] && earlier < first[0])) {
      first[0] = earlier;
      first[1] = later;
    }
  };
  const std::uint64_t mask = (std::uint64_t(1) << kBits) - 1;
  const std::size_t count = placed.size();
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint64_t c = placed[p].cell;
    const std::uint64_t cx = c >> (2 * kBits), cy = (c >> kBits) & mask, cz = c & mask;
    // Its own cell after it and the next cell along z.
    for (std::size_t q = p + 1; q < count && placed[q].cell <= c + 1; ++q) meet(placed[p], placed[q]);
    for (int r = 0; r < kRows; ++r) {
      const std::uint64_t row = pack(cx + kRow[r][0], cy + kRow[r][1], 0);
      const std::uint64_t lowest = row + cz - 1, highest = row + cz + 1;
      std::size_t& q = rowStart[r];
      while (q < count && placed[q].cell < lowest) ++q;
      for (std::size_t k = q; k < count && placed[k].cell <= highest; ++k) meet(placed[p], placed[k]);
    }
  }
  if (pairs == 0) return;
  utility::warn(std::to_string(pairs) + " pairs of nodes of volume elements lie at the same place without being "
                "shared (the first: nodes " + std::to_string(nodes[first[0]].id) + " and " +
                std::to_string(nodes[first[1]].id) +
                "), and the model declares no interface resistance, gap coupling or contact: no heat or force "
                "passes between the parts they separate");
}

void warnDuplicateElements(const fem::Mesh& mesh) {
  if (!mesh.elementSet) return;
  const auto& volumes = mesh.elementSet->volumeElements;
  const auto volumeRepeats = repeatedElements(volumes, [](const fem::VolumeElement&) { return 0; });
  if (volumeRepeats.first > 0)
    utility::warn(std::to_string(volumeRepeats.first) +
                  " volume elements have the nodes of an earlier one (the first: elements " +
                  std::to_string(volumes[volumeRepeats.second.earlier].id) + " and " +
                  std::to_string(volumes[volumeRepeats.second.later].id) +
                  "): each copy adds its conductance or stiffness to the model again");
  const auto& surfaces = mesh.elementSet->surfaceElements;
  const auto surfaceRepeats = repeatedElements(
      surfaces, [](const fem::SurfaceElement& element) { return matrix::elementPropertyId(element); });
  if (surfaceRepeats.first > 0) {
    const fem::SurfaceElement& later = surfaces[surfaceRepeats.second.later];
    // The plane elements of a 2D structural model are its body.
    const bool body = matrix::isStructural2DModel(mesh.elementSet.get()) && matrix::isPlaneElement(later);
    utility::warn(std::to_string(surfaceRepeats.first) + " surface elements have the nodes and the " +
                  (body ? "material" : "surface property") + " of an earlier one (the first: elements " +
                  std::to_string(surfaces[surfaceRepeats.second.earlier].id) + " and " + std::to_string(later.id) +
                  (body ? "): each copy adds its stiffness and mass to the model again"
                        : "): a condition on them acts once for each copy"));
  }
}

}  // namespace controller
