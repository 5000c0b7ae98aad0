// Two entries are one face when their corners, each duplicate read as its
// original, are the same set: before the split they were one entry.
#include "thermal_network/SplitFaceJoin.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/mesh/Mesh.h"

namespace thermal_network {

// Groups the entries by their corners before the split, then merges each group of two or more into
// one entry. The groups hold iterators into faces, so nothing may be inserted or erased before the
// grouping is done, and erasing one entry must leave the iterators to the others valid.
void joinSplitFaces(fem::Mesh* mesh, fem::boundary_face_detail::VolumeFaceReferenceMap& faces) {
  if (mesh == nullptr || mesh->splitNodeOriginals.empty() || !mesh->elementSet) return;
  const std::map<int, int>& originalOf = mesh->splitNodeOriginals;
  std::unordered_set<int> splitNode;  // originals and duplicates
  for (const auto& [duplicate, original] : originalOf) {
    splitNode.insert(duplicate);
    splitNode.insert(original);
  }
  using Entry = fem::boundary_face_detail::VolumeFaceReferenceMap::iterator;
  std::map<std::vector<int>, std::vector<Entry>> entriesOf;  // corners as before the split
  for (Entry e = faces.begin(); e != faces.end(); ++e) {
    // Only a face with a split node can be listed under two sets of corners; the rest skip the
    // copy and the sort.
    bool touches = false;
    for (int id : e->first) touches = touches || splitNode.count(id) != 0;
    if (!touches) continue;
    std::vector<int> unsplit = e->first;
    for (int& id : unsplit) {
      const auto original = originalOf.find(id);
      if (original != originalOf.end()) id = original->second;
    }
    // Renaming can break the order: with 20 a duplicate of 5, corners 3, 8, 20 become 3, 8, 5 and
    // must be sorted to 3, 5, 8 to meet the other side's entry.
    std::sort(unsplit.begin(), unsplit.end());
    entriesOf[unsplit].push_back(e);
  }
  std::unordered_map<int, std::size_t> position;  // element id -> place in the element array
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  for (std::size_t i = 0; i < elements.size(); ++i) position.emplace(elements[i].id, i);
  const auto placeOf = [&](const fem::boundary_face_detail::VolumeFaceReference& r) {
    const auto found = position.find(r.element_id);
    // An element id not in the array ranks behind every known element.
    return found != position.end() ? found->second : elements.size();
  };
  for (auto& [unsplit, entries] : entriesOf) {
    if (entries.size() < 2) continue;
    Entry owner = entries.front();
    // One more than the rank of an unknown element, so an owner is found even then.
    std::size_t ownerPlace = elements.size() + 1;
    std::vector<fem::boundary_face_detail::VolumeFaceReference> references;
    for (const Entry& e : entries)
      for (auto& r : e->second) {
        if (placeOf(r) < ownerPlace) {
          ownerPlace = placeOf(r);
          owner = e;
        }
        references.push_back(std::move(r));
      }
    // The owner's element comes first after this; the stable sort keeps references of equal rank
    // in the order they were gathered.
    std::stable_sort(references.begin(), references.end(),
                     [&](const auto& a, const auto& b) { return placeOf(a) < placeOf(b); });
    // The joined face keeps the corner ids of its owner's side, which may be the duplicates.
    owner->second = std::move(references);
    for (const Entry& e : entries)
      if (e != owner) faces.erase(e);
  }
}

}  // namespace thermal_network
