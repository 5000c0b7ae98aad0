#include "formats/ORMELMeshWriter.h"

#include <cstdio>

#include "core/ElementType.h"
#include "core/Mesh.h"

namespace io {

ORMELMeshWriter::ORMELMeshWriter(File* file) : FreeFormattedWriter(file) {
  nodeHeader = "GRID    (I8,3E14.6)";
  elementHeader = "CONC    (8I8)";
}

bool ORMELMeshWriter::writeMesh(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet || !isOpen()) return false;
  writeSections(*mesh);
  flushFile();
  return true;
}

void ORMELMeshWriter::writeNodeHeader() { writeLine(nodeHeader); }

void ORMELMeshWriter::writeElementHeader() { writeLine(elementHeader); }

void ORMELMeshWriter::writeNodes(fem::NodeSet* nodes) {
  for (int i = 0; i < nodes->no_nodes && nodes->nodes; ++i) writeNode(&nodes->nodes[i]);
  writeLine("      -1");
}

void ORMELMeshWriter::writeElements(fem::ElementSet* elements) {
  for (fem::VolumeElement& e : elements->volumeElements) writeElement(&e);
  for (fem::SurfaceElement& e : elements->surfaceElements) writeElement(&e);
  writeLine("      -1");
}

void ORMELMeshWriter::writeNode(fem::Node* node) {
  char text[128];
  std::snprintf(text, sizeof text, "%8d %14.6e %14.6e %14.6e", node->id, node->x, node->y, node->z);
  writeLine(text);
}

void ORMELMeshWriter::writeElement(fem::Element* element) {
  const fem::ElementType* type = element->elementType;
  if (type == nullptr) return;
  char text[64];
  std::snprintf(text, sizeof text, "%8d %8d %8d", element->id, type->ORMEL_code,
                writtenPropertyId(element));
  reset();
  append(text);
  // A type without a table (the line) lists its nodes in internal order, so
  // that the record carries as many ids as its code announces.
  const bool table = type->ORMEL_nodes != nullptr;
  const int positions = table ? type->no_ORMEL_nodes : element->no_nodes();
  for (int k = 0; k < positions; ++k) {
    if (k == 0) append(" ");
    else if (k % 5 == 0) writeLine();
    const int t = table ? type->ORMEL_nodes[k] : k + 1;
    const fem::Node* node = (t >= 1 && t <= element->no_nodes()) ? element->nodes[t - 1] : nullptr;
    std::snprintf(text, sizeof text, "%8d", node != nullptr ? node->id : 0);
    append(text);
  }
  writeLine();
}

}  // namespace io
