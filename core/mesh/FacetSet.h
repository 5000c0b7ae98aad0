#pragma once
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/mesh/Facet.h"
#include "core/mesh/LinkedList.h"

namespace fem {

// Working structure of the boundary search: every open facet sits in
// `facets` (newest first), which owns it, and in the bucket of each of its
// corner nodes, which only file it. A face is compared only with the facets
// filed under its first node. Each facet's place in `facets` is kept so that
// closing it costs the same however many facets are open.
class FacetSet {
 public:
  // One empty bucket per node of the array starting at base.
  FacetSet(Node* base, int nodeCount);
  ~FacetSet();
  FacetSet(const FacetSet&) = delete;
  FacetSet& operator=(const FacetSet&) = delete;

  // Makes the face the current face and returns the first open facet it
  // cancels (same corners in the opposite cyclic order), or null.
  Facet* checkCoincideSurface(Node* const* faceNodes, SurfaceElementType* faceType);
  // Whether the current face cancels this facet.
  bool checkCoincideFacet(const Facet* facet) const;
  // Opens a facet for the current face.
  void newFacet(VolumeElement* element, int face);
  // Files an existing facet under `facets` and its corner buckets.
  void InsertNewFacetIntoList(Facet* facet);
  // Unfiles the facet everywhere and deletes it (once).
  void deleteFacet(Facet* facet);
  // Marks every node of every open facet onBoundary, unless no facet is
  // open or FAR_BOUNDARY_CONDITION is above 1.
  void checkFarBoundarySurfaces();
  // Copies of the open facets in list order.
  std::vector<Facet> toArrayFacets() const;

  int no_openFacets() const { return static_cast<int>(facets.size()); }
  // Corners a face of this type is compared by (at most four).
  static int cornerCount(const SurfaceElementType* type);

  std::unique_ptr<LinkedList<Facet>[]> nodeFacets;
  std::list<std::unique_ptr<Facet>> facets;
  Node* nodeBase = nullptr;
  int no_nodes = 0;
  Node* currentNodes[9] = {};
  SurfaceElementType* currentType = nullptr;

 private:
  std::unordered_map<const Facet*, std::list<std::unique_ptr<Facet>>::iterator> placeInFacets;
  // Bucket of a node of the array, or null for a node outside it.
  LinkedList<Facet>* bucketOf(const Node* node) const;
};

}  // namespace fem
