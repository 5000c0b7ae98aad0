/*
 * Runs the writers' shared section sequence, setting the counts first so that the overridden
 * header and section methods can use them.
 */
#include "formats/MeshWriter.h"

#include "core/mesh/Mesh.h"

namespace io {

void MeshWriter::writeSections(fem::Mesh& mesh) {
  no_nodes = mesh.nodeSet->no_nodes;
  no_volumeElements = mesh.elementSet->no_volumeElements();
  no_surfaceElements = mesh.elementSet->no_surfaceElements();
  writeNodeHeader();
  writeNodes(mesh.nodeSet.get());
  writeElementHeader();
  writeElements(mesh.elementSet.get());
}

}  // namespace io
