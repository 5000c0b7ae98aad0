/*
 * Writes a mesh as ORMEL text: a node section and an element section, each closed by a -1 line.
 * writeMesh checks its input, then runs writeSections between beginBlocks and endBlocks and
 * flushes. A node takes one line; an element record may take several, its node order coming from
 * the element type's table.
 */
#include "formats/ORMELMeshWriter.h"

#include "core/elements/ElementType.h"
#include "core/io/NumberText.h"
#include "core/mesh/Mesh.h"

namespace io {

ORMELMeshWriter::ORMELMeshWriter(File* file) : FreeFormattedWriter(file) {
  nodeHeader = "GRID    (I8,3E14.6)";
  elementHeader = "CONC    (8I8)";
}

bool ORMELMeshWriter::writeMesh(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet || !isOpen()) return false;
  beginBlocks();
  writeSections(*mesh);
  endBlocks();
  flushFile();
  return true;
}

void ORMELMeshWriter::writeNodeHeader() { writeLine(nodeHeader); }

void ORMELMeshWriter::writeElementHeader() { writeLine(elementHeader); }

void ORMELMeshWriter::writeNodes(fem::NodeSet* nodes) {
  // With a null node array the section is just its -1 line, whatever no_nodes says.
  for (int i = 0; i < nodes->no_nodes && nodes->nodes; ++i) writeNode(&nodes->nodes[i]);
  writeLine("      -1");
}

void ORMELMeshWriter::writeElements(fem::ElementSet* elements) {
  for (fem::VolumeElement& e : elements->volumeElements) writeElement(&e);
  for (fem::SurfaceElement& e : elements->surfaceElements) writeElement(&e);
  writeLine("      -1");
}

void ORMELMeshWriter::writeNode(fem::Node* node) {
  // "%8d %14.6e %14.6e %14.6e"
  char* at = putIntInline(beginLine(kMaxNumberText + 3 * (kMaxNumberText + 16)), node->id, 8);
  *at++ = ' ';
  at = putExpAs<6>(at, node->x, 14);
  *at++ = ' ';
  at = putExpAs<6>(at, node->y, 14);
  *at++ = ' ';
  at = putExpAs<6>(at, node->z, 14);
  endLine(at);
}

void ORMELMeshWriter::writeElement(fem::Element* element) {
  const fem::ElementType* type = element->elementType;
  // Without a type there is no code or node order, so the element gets no record.
  if (type == nullptr) return;
  // "%8d %8d %8d", a blank, then the node ids "%8d", five to a line.
  constexpr size_t kLine = 4 * kMaxNumberText + 5 * (kMaxNumberText + 8);
  char* at = putIntInline(beginLine(kLine), element->id, 8);
  *at++ = ' ';
  at = putIntInline(at, type->ORMEL_code, 8);
  *at++ = ' ';
  at = putIntInline(at, writtenPropertyId(element), 8);
  // A type without a table (the line) lists its nodes in internal order, so
  // that the record carries as many ids as its code announces.
  const bool table = type->ORMEL_nodes != nullptr;
  const int positions = table ? type->no_ORMEL_nodes : element->no_nodes();
  for (int k = 0; k < positions; ++k) {
    if (k == 0) {
      *at++ = ' ';
    } else if (k % 5 == 0) {
      // Continuation lines carry node ids only: ten ids break once, at k = 5, while five stay on
      // the first line.
      endLine(at);
      at = beginLine(kLine);
    }
    const int t = table ? type->ORMEL_nodes[k] : k + 1;
    // Table entries count from 1. One out of range, or a null node, becomes id 0, so the record
    // still holds as many ids as positions.
    const fem::Node* node = (t >= 1 && t <= element->no_nodes()) ? element->nodes[t - 1] : nullptr;
    at = putIntInline(at, node != nullptr ? node->id : 0, 8);
  }
  endLine(at);
}

}  // namespace io
