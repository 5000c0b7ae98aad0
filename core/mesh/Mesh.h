#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "core/mesh/BoundaryFace.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/NodeSet.h"
#include "core/mesh/VolumeLoadShareTable.h"

namespace fem {

class PotentialSourceSet;

// One mesh: its nodes and elements, and the run's potential sources
// (borrowed from the run configuration record). A reader fills it;
// defineMesh prepares it for the later phases.
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Starts a new revision (nodesOrElementsChanged), clears the node flags
  // and master links, binds the elements, marks the surface-element nodes
  // and the outer boundary, applies the potential sources and publishes the
  // mesh in the run configuration record.
  // Throws utility::Error::MESH_ERROR when the node or element set is missing.
  void defineMesh();
  void defineNodes();
  void defineVolumes();
  void defineSurfaces();
  void setPotentialSourceSet();

  // Mesh summary in the output log.
  void printMeshInfo() const;
  void printBoundaryInfo() const;
  void printElementInfo() const;

  // Every change of the node or element set ends here: the revision
  // advances and everything derived from the old nodes and elements (the
  // caches below and the derived data of the higher layers) is dropped.
  // Holders of shared derived data keep what they hold.
  void nodesOrElementsChanged();
  // Counts the changes of the node and element sets; derived data belongs
  // to the revision it was made for.
  std::uint64_t revision() const { return revision_; }

  // Data a higher layer derives from the nodes and elements and keeps with
  // the mesh until they change. This layer cannot name those types, so each
  // kind derives from this base and has one slot, found by its own type:
  // what comes back is checked to be of that type, and nothing is kept
  // untyped. Dropped by nodesOrElementsChanged like the caches below.
  struct DerivedData {
    virtual ~DerivedData() = default;
  };
  // The data of kind T kept for this revision, shared with the caller so
  // that it outlives a drop; make() (returning a std::shared_ptr<T>) builds
  // it when there is none.
  template <class T, class Make>
  std::shared_ptr<T> derivedData(Make&& make) {
    std::shared_ptr<DerivedData>& slot = derivedData_[std::type_index(typeid(T))];
    if (!slot) slot = make();
    return std::dynamic_pointer_cast<T>(slot);
  }
  // Whether data of kind T is kept for this revision.
  template <class T>
  bool holdsDerivedData() const {
    return derivedData_.count(std::type_index(typeid(T))) != 0;
  }

  std::unique_ptr<NodeSet> nodeSet;
  std::unique_ptr<ElementSet> elementSet;
  PotentialSourceSet* potentialSourceSet = nullptr;  // not owned
  // The boundary faces once extracted for this revision (boundaryFacesOf).
  std::shared_ptr<const std::vector<BoundaryFace>> boundaryFaceCache;
  // The volume-load shares once computed for this revision
  // (matrix::volumeLoadWeights).
  std::unique_ptr<const VolumeLoadShareTable> volumeLoadShareCache;
  // The node each duplicate of the interface node split copies (duplicate id
  // to original id); empty while no node is split. A face the split tore
  // into two is one face again through it.
  std::map<int, int> splitNodeOriginals;
  int no_nodes = 0;
  int no_volumeElements = 0;
  int no_surfaceElements = 0;

 private:
  std::uint64_t revision_ = 0;
  std::map<std::type_index, std::shared_ptr<DerivedData>> derivedData_;
};

}  // namespace fem
