#pragma once
#include <map>
#include <memory>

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

  // Clears the node flags and master links, binds the elements, marks the
  // surface-element nodes and the outer boundary, applies the potential
  // sources and publishes the mesh in the run configuration record.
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

  std::unique_ptr<NodeSet> nodeSet;
  std::unique_ptr<ElementSet> elementSet;
  PotentialSourceSet* potentialSourceSet = nullptr;  // not owned
  // The boundary faces once extracted for the prepared mesh (boundaryFacesOf);
  // defineMesh drops them.
  std::unique_ptr<const std::vector<BoundaryFace>> boundaryFaceCache;
  // The volume-load shares once computed for the prepared mesh
  // (matrix::volumeLoadWeights); defineMesh drops them.
  std::unique_ptr<const VolumeLoadShareTable> volumeLoadShareCache;
  // The thermal faces once made for the prepared mesh (its volume faces and
  // its boundary faces by group; thermal_network::thermalMeshFacesOf), of a
  // type this layer does not know; defineMesh drops them.
  std::shared_ptr<void> thermalFaceCache;
  // The node each duplicate of the interface node split copies (duplicate id
  // to original id); empty while no node is split. A face the split tore
  // into two is one face again through it.
  std::map<int, int> splitNodeOriginals;
  int no_nodes = 0;
  int no_volumeElements = 0;
  int no_surfaceElements = 0;
};

}  // namespace fem
