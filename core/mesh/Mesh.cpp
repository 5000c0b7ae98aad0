/*
 * Turns a filled mesh into one the later phases can use, and prints its summary. Preparation runs
 * from nodes to volumes to surfaces, because the node step resets the flags that the other two
 * then set on the same nodes. The outer boundary is found by elimination: a face met from two
 * elements cancels out, and the nodes of the faces left over are flagged. Replacing or releasing a
 * set goes through one method that discards derived data, and the printing methods only read the
 * counters, flags and element types left by the earlier steps.
 */
#include "core/mesh/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/FacetSet.h"
#include "core/mesh/NodePlaces.h"
#include "core/mesh/OpenFaces.h"
#include "core/config/PotentialSource.h"
#include "core/io/Logs.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"

namespace fem {

Mesh::~Mesh() {
  // The record must not keep pointing at a mesh that is gone.
  if (conditions.mesh == this) conditions.mesh = nullptr;
}

// Emptying the map as well as advancing the revision lets go of old data now, not when its kind is
// next asked for.
void Mesh::nodesOrElementsChanged() {
  ++revision_;
  derivedData_.clear();
}

void Mesh::setNodeSet(std::unique_ptr<NodeSet> set) {
  nodeSet.set_ = std::move(set);
  nodesOrElementsChanged();
}

void Mesh::setElementSet(std::unique_ptr<ElementSet> set) {
  elementSet.set_ = std::move(set);
  nodesOrElementsChanged();
}

std::unique_ptr<NodeSet> Mesh::releaseNodeSet() {
  std::unique_ptr<NodeSet> set = std::move(nodeSet.set_);
  nodesOrElementsChanged();
  return set;
}

void Mesh::defineNodes() {
  if (!nodeSet || !nodeSet->nodes) return;
  for (int i = 0; i < nodeSet->no_nodes; ++i) {
    nodeSet->nodes[i].initializeNodeType();
    nodeSet->nodes[i].master = nullptr;
  }
}

void Mesh::defineMesh() {
  if (!nodeSet) utility::refuse(utility::Error::MESH_ERROR, "ERROR: the mesh has no node set; no mesh is loaded");
  // Defining binds flags and materials that the derived data reads.
  nodesOrElementsChanged();
  defineNodes();
  defineVolumes();
  defineSurfaces();
  setPotentialSourceSet();
  // Published last, so a mesh refused in one of the steps above does not become the record's mesh
  // through this call.
  conditions.mesh = this;
}

// Elements already marked as having a material keep it. When called from defineMesh, a missing
// element set is refused only here, after the node flags have been reset.
void Mesh::defineVolumes() {
  if (!elementSet) utility::refuse(utility::Error::MESH_ERROR, "ERROR: the mesh has no element set; no mesh is loaded");
  for (VolumeElement& element : elementSet->volumeElements)
    if (!element.materialAssigned) element.setMaterialProperty();
  for (SurfaceElement& element : elementSet->surfaceElements) {
    if (!element.materialAssigned) element.setMaterialProperty();
    for (Node* node : element.nodes)
      if (node != nullptr) node->setFlag(Node::onSurfaceElement);
  }
}

// Offers each face of each volume element for matching; a second offer of the same corners removes
// the first. Two tetrahedra sharing a face make 8 offers, the shared pair cancels, and 6 faces
// stay open. Faces lying on a zero-flux or given-potential plane are flagged and never offered.
void Mesh::defineSurfaces() {
  if (!nodeSet || !elementSet) return;
  const PlaneSet& heatFluxZero = conditions.boundary_planes.heat_flux_zero_planes;
  const PlaneSet& potentialGiven = conditions.boundary_planes.potential_given_planes;
  Node* const base = nodeSet->nodes.get();
  const int count = nodeSet->nodes ? nodeSet->no_nodes : 0;
  // Ordinary faces cancel through lists by smallest corner; the rare others
  // (repeated, missing or foreign corners) through the node buckets, made
  // only when one is met. Neither kind can cancel the other.
  OpenFaces openFaces(base, count);
  const bool zeroPlanes = heatFluxZero.no_planes() > 0;
  const bool givenPlanes = potentialGiven.no_planes() > 0;
  std::unique_ptr<FacetSet> facetSet;
  Node* buffer[9];
  // Without planes a face whose corners are distinct nodes of the array
  // needs nothing but their positions: each node of an element is placed
  // once for all its faces, and every other face takes the path below.
  constexpr std::size_t kPlacedNodes = 27;
  constexpr int kPlacedFaces = 8;
  const bool placeOnce = !zeroPlanes && !givenPlanes;
  int place[kPlacedNodes];
  // Per face of the last volume type met: its corner count when the corners
  // come first among its nodes, 0 when they do not, -1 without a face type.
  const VolumeElementType* typeOfCorners = nullptr;
  int faceCorners[kPlacedFaces];
  for (VolumeElement& element : elementSet->volumeElements) {
    const VolumeElementType* volume = element.volumeType();
    if (volume == nullptr) continue;
    const std::size_t n = element.nodes.size();
    // An element with more nodes or faces than the local arrays hold simply takes the general
    // path, so these limits bound only the shortcut.
    const bool placed = placeOnce && n <= kPlacedNodes && volume->no_surfaces <= kPlacedFaces;
    if (placed) {
      // The corner counts depend on the type alone, so a run of elements of one type works them
      // out once.
      if (volume != typeOfCorners) {
        typeOfCorners = volume;
        for (int j = 0; j < volume->no_surfaces; ++j) {
          const SurfaceElementType* type = volume->surfaceElementTypes[j];
          const int corners = FacetSet::cornerCount(type);
          faceCorners[j] = type == nullptr ? -1 : corners <= type->no_nodes ? corners : 0;
        }
      }
      // A negative place stands for a node that is not in the array; a face using it as a corner
      // cannot take the shortcut.
      for (std::size_t k = 0; k < n; ++k) place[k] = NodePlaces::ofNodeIn(base, count, element.nodes[k]);
    }
    for (int j = 0; j < volume->no_surfaces; ++j) {
      if (placed) {
        const int corners = faceCorners[j];
        if (corners < 0) continue;
        const std::uint16_t* list = volume->outwardSurfaceNodes[j];
        int cycle[4];
        bool inArray = corners > 0;
        for (int k = 0; k < corners && inArray; ++k) {
          // The face lists count nodes from 1 and place counts from 0, so entry 5 reads place[4].
          // An entry of 0, or one beyond the element's n nodes, becomes -1 and ends the loop.
          const int local = list[k] - 1;
          cycle[k] = local >= 0 && static_cast<std::size_t>(local) < n ? place[local] : -1;
          inArray = cycle[k] >= 0;
        }
        // A face that is not accepted here falls through to the general path, so it is still
        // matched.
        if (inArray && openFaces.offerPlaced(cycle, corners, &element, j)) continue;
      }
      SurfaceElementType* type = element.outwardFaceNodes(*volume, j, buffer);
      if (type == nullptr) continue;
      const int m = type->no_nodes;
      const int c = type->no_vertices;
      // Only the first c nodes decide whether the face lies on a plane, but all m are flagged,
      // mid-side nodes included. This test comes before the given-potential one, so a face on both
      // kinds of plane gets only the zero-flux flag.
      if (zeroPlanes && heatFluxZero.checkNodesOnPlaneSet(buffer, c)) {
        for (int k = 0; k < m; ++k)
          if (buffer[k] != nullptr) buffer[k]->setFlag(Node::onHeatFluxZeroPlane);
        continue;
      }
      if (givenPlanes && potentialGiven.checkNodesOnPlaneSet(buffer, c)) {
        for (int k = 0; k < m; ++k)
          if (buffer[k] != nullptr) buffer[k]->setFlag(Node::onPotentialGivenPlane);
        continue;
      }
      // A corner repeated next to itself (the collapsed side of a wedge
      // written as a hexahedron) is one corner: the triangle it leaves
      // meets a prism's, and a side collapsed to an edge bounds nothing.
      const int corners = FacetSet::cornerCount(type);
      if (corners <= m && corners <= 4) {
        // Corners a, b, b, c shrink to a, b, c. For a, b, b, a the first loop leaves a, b, a, and
        // the second drops the closing a because the cycle wraps round, leaving two.
        Node* cycle[4];
        int distinct = 0;
        for (int k = 0; k < corners; ++k)
          if (distinct == 0 || cycle[distinct - 1] != buffer[k]) cycle[distinct++] = buffer[k];
        while (distinct > 1 && cycle[0] == cycle[distinct - 1]) --distinct;
        // The face is dropped only when merging took it below three corners and none of those left
        // is null; with a null corner it goes on to the matching below.
        if (distinct < 3 && distinct < corners && std::find(cycle, cycle + distinct, nullptr) == cycle + distinct)
          continue;
        if (openFaces.offer(cycle, distinct, &element, j)) continue;
      }
      // The facet set receives the face as the element gives it, repeated corners included, since
      // the merging above changed only cycle.
      if (!facetSet) facetSet = std::make_unique<FacetSet>(base, count);
      if (Facet* shared = facetSet->checkCoincideSurface(buffer, type))
        facetSet->deleteFacet(shared);
      else
        facetSet->newFacet(&element, j);
    }
  }
  // Must wait until all elements are through: before that, a facet still standing alone could be
  // cancelled by a later element.
  if (facetSet) facetSet->checkFarBoundarySurfaces();
  if (openFaces.empty() || conditions.FAR_BOUNDARY_CONDITION > 1) return;
  // An open face comes back as an element and a face number, so its nodes are fetched again; this
  // also brings in the mid-side nodes, which the matching by corners left out.
  openFaces.forEachOpen([&buffer](const VolumeElement* element, int face) {
    const SurfaceElementType* type = element->setSurfaceNodes(buffer, face, VolumeElement::OUTWARD, 0);
    if (type == nullptr) return;
    for (int j = 0; j < type->no_nodes && j < 9; ++j)
      if (buffer[j] != nullptr) buffer[j]->setFlag(Node::onBoundary);
  });
}

// The pointer is taken afresh on each call and becomes null when the record holds no sources.
// Source properties are set only when there are elements to apply them to.
void Mesh::setPotentialSourceSet() {
  potentialSourceSet = conditions.potential_source_set.get();
  if (potentialSourceSet != nullptr && elementSet)
    potentialSourceSet->setSourceProperties(elementSet.get());
}

void Mesh::printMeshInfo() const {
  using utility::Outputter;
  Outputter::printOutput("\n\n\n\n");
  Outputter::printOutput(
      "*************************************** Global Mesh ***************************************** \n\n");
  Outputter::printOutput("                      *****************  Summary of mesh  ***************** \n\n");
  // These three totals are the mesh's own counters, whereas the tables printed after them are
  // counted from the sets.
  Outputter::printOutput("                         total number of nodes                   = %6d\n", no_nodes);
  Outputter::printOutput("                         total number of volume elements         = %6d\n",
                         no_volumeElements);
  Outputter::printOutput("                         total number of surface elements        = %6d\n\n\n",
                         no_surfaceElements);
  printBoundaryInfo();
  printElementInfo();
  Outputter::printOutput(
      "*************************************** End of Mesh ***************************************** \n\n");
}

void Mesh::printBoundaryInfo() const {
  // One counter for each flag bit from 0 to 8. Each round counts the lowest set bit and then
  // clears it: flags 10010 in binary add one to counts[1] and one to counts[4]. A node with
  // several flags is counted on several lines, so the lines need not add up to the number of
  // nodes.
  int counts[9] = {};
  if (nodeSet && nodeSet->nodes) {
    // Only the flags a node has are visited: most nodes have none or one.
    for (int i = 0; i < nodeSet->no_nodes; ++i)
      for (unsigned flags = nodeSet->nodes[i].nodeType & 0x1ffu; flags != 0; flags &= flags - 1)
        ++counts[__builtin_ctz(flags)];
  }
  using utility::Outputter;
  Outputter::printOutput("                      **********************  Nodes  ********************** \n\n");
  Outputter::printOutput("                         on boundary                             = %6d\n", counts[0]);
  Outputter::printOutput("                         on heat flux = 0 plane                  = %6d\n", counts[1]);
  Outputter::printOutput("                         on potential given plane                = %6d\n", counts[2]);
  Outputter::printOutput("                         on heat flux given plane                = %6d\n", counts[3]);
  Outputter::printOutput("                         on heat flux given                      = %6d\n", counts[4]);
  Outputter::printOutput("                         on Q given                              = %6d\n", 0);
  Outputter::printOutput("                         on potential given                      = %6d\n", counts[6]);
  Outputter::printOutput("                         on charge given                         = %6d\n", counts[5]);
}

namespace {

// How many elements name each distinct type, in one pass over the elements:
// a mesh holds a handful of types, and its elements mostly come in runs of
// one type.
class TypeCounts {
 public:
  template <class ElementVector>
  explicit TypeCounts(const ElementVector& elements) {
    // Index of the entry used for the previous element. While the type stays the same no search is
    // made; on a change the entries are searched from the start, and a type not met before is
    // appended with count 0 before being counted.
    std::size_t last = 0;
    for (const auto& element : elements) {
      const ElementType* type = element.elementType;
      if (last >= counted.size() || counted[last].first != type) {
        last = 0;
        while (last < counted.size() && counted[last].first != type) ++last;
        if (last == counted.size()) counted.emplace_back(type, 0);
      }
      ++counted[last].second;
    }
  }
  // A type that no element names has no entry and gives 0, which the printing below uses to leave
  // its line out.
  int of(const ElementType* type) const {
    for (const auto& entry : counted)
      if (entry.first == type) return entry.second;
    return 0;
  }

 private:
  std::vector<std::pair<const ElementType*, int>> counted;
};

}  // namespace

void Mesh::printElementInfo() const {
  using utility::Outputter;
  Outputter::printOutput("\n\n");
  Outputter::printOutput("                      *****************  Volume elements  ***************** \n\n");
  if (elementSet) {
    const TypeCounts counts(elementSet->volumeElements);
    // Lines follow the order of the type table, not the order in which the mesh meets its types.
    // Elements whose type is null or not in the table appear on no line, so the lines can add up
    // to less than the total.
    for (int i = 0; i < VolumeElementType::no_volumeElementTypes; ++i) {
      const ElementType* type = VolumeElementType::volumeElementTypeSet[i];
      if (type == nullptr) continue;
      const int count = counts.of(type);
      if (count != 0)
        Outputter::printOutput("                         %-40s = %6d\n",
                               type->name != nullptr ? type->name : "UNKNOWN_VOLUME_ELEMENT", count);
    }
  }
  Outputter::printOutput("\n\n");
  Outputter::printOutput("                      *****************  Surface elements ***************** \n\n");
  if (elementSet) {
    const TypeCounts counts(elementSet->surfaceElements);
    for (int i = 0; i < SurfaceElementType::no_surfaceElementTypes; ++i) {
      const ElementType* type = SurfaceElementType::surfaceElementTypeSet[i];
      if (type == nullptr) continue;
      const int count = counts.of(type);
      if (count != 0)
        Outputter::printOutput("                         %-40s = %6d\n",
                               type->name != nullptr ? type->name : "UNKNOWN_SURFACE_ELEMENT", count);
    }
  }
  Outputter::printOutput("\n");
}

}  // namespace fem
