#pragma once
// Writes a mesh in the ORMEL text format.
#include "core/io/FreeFormattedWriter.h"
#include "formats/MeshWriter.h"

namespace io {

// Final: its node and element loops call their own line writers directly.
class ORMELMeshWriter final : public MeshWriter, public FreeFormattedWriter {
 public:
  explicit ORMELMeshWriter(File* file);

  // False, nothing written, without a mesh, node set or element set, or
  // when the file could not be opened.
  bool writeMesh(fem::Mesh* mesh) override;
  void writeNodeHeader() override;
  void writeElementHeader() override;
  void writeNodes(fem::NodeSet* nodes) override;
  void writeElements(fem::ElementSet* elements) override;
  void writeNode(fem::Node* node) override;
  void writeElement(fem::Element* element) override;
};

}  // namespace io
