/*
 * Finds the outer faces of a volume mesh by cancelling faces that two elements share.
 * checkCoincideSurface() stores a face as the current one and looks for an open facet that it
 * cancels; the caller can then close that facet with deleteFacet() or open one with newFacet(),
 * which reads the stored face. What stays open at the end is the boundary. The list, the corner
 * buckets and the place map must agree, so facets should enter and leave through these methods
 * alone.
 */
#include "core/mesh/FacetSet.h"

#include <functional>

#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace fem {

FacetSet::FacetSet(Node* base, int nodeCount)
    : nodeFacets(std::make_unique<LinkedList<Facet>[]>(nodeCount > 0 ? nodeCount : 0)),
      nodeBase(base),
      no_nodes(nodeCount > 0 ? nodeCount : 0) {}

FacetSet::~FacetSet() {
  // The buckets only file the facets that `facets` owns: release them first
  // so that each facet is deleted exactly once, by `facets`.
  for (int i = 0; i < no_nodes; ++i) nodeFacets[i].releaseAll();
  nodeFacets.reset();
}

int FacetSet::cornerCount(const SurfaceElementType* type) {
  if (type == nullptr) return 0;
  // A type without vertices is compared by its nodes; the cap of four matches the nodes a Facet
  // stores.
  const int c = type->no_vertices > 0 ? type->no_vertices : type->no_nodes;
  return c < 4 ? c : 4;
}

LinkedList<Facet>* FacetSet::bucketOf(const Node* node) const {
  if (node == nullptr || nodeBase == nullptr) return nullptr;
  // std::less orders pointers even when they belong to different arrays, where a plain < gives no
  // guaranteed result.
  const std::less<const Node*> before;
  if (before(node, nodeBase) || !before(node, nodeBase + no_nodes)) return nullptr;
  return &nodeFacets[node - nodeBase];
}

Facet* FacetSet::checkCoincideSurface(Node* const* faceNodes, SurfaceElementType* faceType) {
  currentType = faceType;
  const int m = faceType != nullptr && faceType->no_nodes < 9 ? faceType->no_nodes : 9;
  // Entries past the face's own nodes are cleared, so nothing remains of a larger face checked
  // before.
  for (int i = 0; i < 9; ++i) currentNodes[i] = i < m ? faceNodes[i] : nullptr;
  LinkedList<Facet>* bucket = bucketOf(currentNodes[0]);
  if (bucket == nullptr) return nullptr;
  for (auto* at = bucket->head; at != nullptr; at = at->next)
    if (at->item != nullptr && checkCoincideFacet(at->item)) return at->item;
  return nullptr;
}

bool FacetSet::checkCoincideFacet(const Facet* facet) const {
  const int c = cornerCount(currentType);
  // Differing corner counts never cancel, so a triangle does not close a quadrilateral.
  if (facet == nullptr || c == 0 || cornerCount(facet->surfaceElementType) != c) return false;
  int k = -1;
  for (int i = 0; i < c; ++i) {
    if (facet->nodes[i] == currentNodes[0]) {
      k = i;
      break;
    }
  }
  if (k < 0) return false;
  // Same corners in the opposite cyclic order; the index wraps, never negative.
  for (int m = 1; m < c; ++m)
    if (facet->nodes[((k - m) % c + c) % c] != currentNodes[m]) return false;
  return true;
}

void FacetSet::newFacet(VolumeElement* element, int face) {
  // Uses the nodes and type of the last checkCoincideSurface() call, which must have been for this
  // same face.
  InsertNewFacetIntoList(new Facet(face, currentNodes, 4, currentType, element));
}

void FacetSet::InsertNewFacetIntoList(Facet* facet) {
  // Inserting a facet twice would give it two owners and delete it twice.
  if (facet == nullptr || placeInFacets.count(facet) != 0) return;
  facets.emplace_front(facet);
  placeInFacets.emplace(facet, facets.begin());
  const int c = cornerCount(facet->surfaceElementType);
  for (int i = 0; i < c; ++i)
    if (LinkedList<Facet>* bucket = bucketOf(facet->nodes[i])) bucket->insertAtFirst(facet);
}

void FacetSet::deleteFacet(Facet* facet) {
  // The pointer is looked up before it is dereferenced, so one that is not open is ignored.
  const auto place = placeInFacets.find(facet);
  if (facet == nullptr || place == placeInFacets.end()) return;
  // Copied out because erasing the map entry invalidates place; the list iterator itself stays
  // valid while other facets come and go.
  const auto at = place->second;
  placeInFacets.erase(place);
  // The facet's own corners are those of the face that cancels it. A corner
  // repeated within a degenerate face was filed twice and is unfiled twice.
  const int c = cornerCount(facet->surfaceElementType);
  // The buckets are cleared while the facet still exists, since its nodes tell which buckets hold
  // it.
  for (int i = 0; i < c; ++i)
    if (LinkedList<Facet>* bucket = bucketOf(facet->nodes[i])) bucket->remove(facet);
  facets.erase(at);  // deletes the facet
}

void FacetSet::checkFarBoundarySurfaces() {
  if (facets.empty() || conditions.FAR_BOUNDARY_CONDITION > 1) return;
  Node* buffer[9];
  for (const auto& held : facets) {
    const Facet* facet = held.get();
    if (facet == nullptr || facet->volumeElement == nullptr) continue;
    const SurfaceElementType* type =
        facet->volumeElement->setSurfaceNodes(buffer, facet->id, VolumeElement::OUTWARD, 0);
    if (type == nullptr) continue;
    for (int j = 0; j < type->no_nodes && j < 9; ++j)
      if (buffer[j] != nullptr) buffer[j]->setFlag(Node::onBoundary);
  }
}

std::vector<Facet> FacetSet::toArrayFacets() const {
  std::vector<Facet> copies;
  copies.reserve(facets.size());
  for (const auto& held : facets)
    if (held != nullptr) copies.push_back(*held);
  return copies;
}

}  // namespace fem
