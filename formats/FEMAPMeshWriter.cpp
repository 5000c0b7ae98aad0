/*
 * Turns a mesh into neutral file text, with nodes in block 403 and elements in block 404. The
 * header methods open a block with a terminator line and the id line, and the list methods write
 * the records and close the block again. Elements refer to nodes by id, placed in the slots that
 * the element type's table assigns.
 */
#include "formats/FEMAPMeshWriter.h"

#include <cstdio>

#include "core/elements/ElementType.h"
#include "core/mesh/Mesh.h"

namespace io {

FEMAPMeshWriter::FEMAPMeshWriter(File* file) : FEMAPWriter(file) {
  MeshWriter::nodeHeader = "   403";
  MeshWriter::elementHeader = "   404";
}

// The topology is the index into the table, so topology 8 gives 25. Topologies 1 and 3, and values
// outside 0 to 12, give 0.
int FEMAPMeshWriter::getFEMAP_type(int topology) {
  static const int types[13] = {1, 0, 17, 0, 17, 18, 25, 25, 25, 27, 26, 26, 26};
  return topology >= 0 && topology <= 12 ? types[topology] : 0;
}

bool FEMAPMeshWriter::writeMesh(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet || !isOpen()) return false;
  writeFileHeader();
  writeSections(*mesh);
  flushFile();
  return true;
}

void FEMAPMeshWriter::writeNodeHeader() {
  writeTerminator();
  writeLine(MeshWriter::nodeHeader);
}

void FEMAPMeshWriter::writeElementHeader() {
  writeTerminator();
  writeLine(MeshWriter::elementHeader);
}

void FEMAPMeshWriter::writeNodes(fem::NodeSet* nodes) {
  for (int i = 0; i < nodes->no_nodes && nodes->nodes; ++i) writeNode(&nodes->nodes[i]);
  writeTerminator();
}

void FEMAPMeshWriter::writeElements(fem::ElementSet* elements) {
  // No progress counter: standard output carries the run's messages only.
  for (fem::VolumeElement& e : elements->volumeElements) writeElement(&e);
  for (fem::SurfaceElement& e : elements->surfaceElements) writeElement(&e);
  writeTerminator();
}

void FEMAPMeshWriter::writeNode(fem::Node* node) {
  char text[160];
  // The fifteen comma-ended fields match the layout FEMAPMeshReader expects, coordinates in fields
  // 12 to 14. Five decimals keep six significant digits: 1.2345678 is written as 1.23457e+00.
  std::snprintf(text, sizeof text, "%d,0,0,1,46,0,0,0,0,0,0,%12.5e,%12.5e,%12.5e,0,", node->id,
                node->x, node->y, node->z);
  writeLine(text);
}

void FEMAPMeshWriter::writeElement(fem::Element* element) {
  const fem::ElementType* type = element->elementType;
  if (type == nullptr) return;
  char text[96];
  std::snprintf(text, sizeof text, "%d,124,%d,%d,%d,1,0,0,", element->id, writtenPropertyId(element),
                getFEMAP_type(type->FEMAP_topology), type->FEMAP_topology);
  writeLine(text);
  int slots[20] = {0};
  if (type->FEMAP_nodes == nullptr) {
    for (int j = 0; j < 2 && j < element->no_nodes(); ++j)
      slots[j] = element->nodes[j] != nullptr ? element->nodes[j]->id : 0;
  } else {
    for (int j = 0; j < type->no_FEMAP_nodes && j < 20; ++j) {
      // Table entries count nodes from 1: an entry of 3 at j = 4 puts the id of nodes[2] into
      // slots[4]. Unmatched slots stay 0, which the reader takes as empty.
      const int t = type->FEMAP_nodes[j];
      if (t >= 1 && t <= element->no_nodes() && element->nodes[t - 1] != nullptr)
        slots[j] = element->nodes[t - 1]->id;
    }
  }
  for (int line = 0; line < 2; ++line) {
    reset();
    for (int j = 0; j < 10; ++j) {
      std::snprintf(text, sizeof text, "%d,", slots[10 * line + j]);
      append(text);
    }
    writeLine();
  }
  // Orientation, the two end offsets and sixteen release flags complete the seven-line record; the
  // reader counts these lines for versions above 4.1.
  writeLine("0.,0.,0.,");
  writeLine("0.,0.,0.,");
  writeLine("0.,0.,0.,");
  writeLine("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
}

}  // namespace io
