#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "core/mesh/BoundaryFace.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/NodeSet.h"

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
  // advances and everything derived from the old nodes and elements is
  // dropped. Holders of shared derived data keep what they hold.
  void nodesOrElementsChanged();
  // Counts the changes of the node and element sets; each piece of derived
  // data is stamped with the revision it was made from.
  std::uint64_t revision() const { return revision_; }

  // Data derived from the nodes and elements (boundary faces, volume-load
  // shares, the thermal faces of a higher layer) kept with the mesh until
  // they change. This layer cannot name the higher layers' types, so each
  // kind derives from this base and has one slot, found by its own type:
  // what comes back is checked to be of that type, and nothing is kept
  // untyped.
  struct DerivedData {
    virtual ~DerivedData() = default;
  };
  // The data of kind T made for this revision, shared with the caller so
  // that it outlives a drop; make() (returning a std::shared_ptr<T>) builds
  // it when there is none, or when what is kept was made from an older
  // revision.
  template <class T, class Make>
  std::shared_ptr<T> derivedData(Make&& make) {
    Slot& slot = derivedData_[std::type_index(typeid(T))];
    if (!slot.data || slot.revision != revision_) {
      slot.data = make();
      slot.revision = revision_;
    }
    return std::dynamic_pointer_cast<T>(slot.data);
  }
  // Whether data of kind T is kept for this revision.
  template <class T>
  bool holdsDerivedData() const {
    const auto found = derivedData_.find(std::type_index(typeid(T)));
    return found != derivedData_.end() && found->second.data && found->second.revision == revision_;
  }

  // The node and element sets, owned by the mesh. They are read through
  // these handles and replaced only through setNodeSet / setElementSet, so
  // that no change of either can skip the drop of the derived data.
  template <class Set>
  class OwnedSet {
   public:
    Set* operator->() const { return set_.get(); }
    Set& operator*() const { return *set_; }
    Set* get() const { return set_.get(); }
    explicit operator bool() const { return static_cast<bool>(set_); }
    bool operator==(std::nullptr_t) const { return !set_; }
    bool operator!=(std::nullptr_t) const { return static_cast<bool>(set_); }

    // Neither made nor assigned outside the mesh: a handle assigned or
    // swapped from outside would replace the set without the drop.
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    OwnedSet& operator=(OwnedSet&&) = delete;

   private:
    friend class Mesh;
    OwnedSet() = default;
    std::unique_ptr<Set> set_;
  };
  // Takes the set and drops what was derived from the old one.
  void setNodeSet(std::unique_ptr<NodeSet> set);
  void setElementSet(std::unique_ptr<ElementSet> set);
  // Gives the set away (the mesh is left without one) and drops what was
  // derived from it.
  std::unique_ptr<NodeSet> releaseNodeSet();

  OwnedSet<NodeSet> nodeSet;
  OwnedSet<ElementSet> elementSet;
  PotentialSourceSet* potentialSourceSet = nullptr;  // not owned
  // The node each duplicate of the interface node split copies (duplicate id
  // to original id); empty while no node is split. A face the split tore
  // into two is one face again through it.
  std::map<int, int> splitNodeOriginals;
  int no_nodes = 0;
  int no_volumeElements = 0;
  int no_surfaceElements = 0;

 private:
  struct Slot {
    std::uint64_t revision = 0;
    std::shared_ptr<DerivedData> data;
  };
  std::uint64_t revision_ = 0;
  std::map<std::type_index, Slot> derivedData_;
};

}  // namespace fem
