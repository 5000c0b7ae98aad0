#pragma once
// Writes a mesh as a FEMAP neutral file of version 4.41.
#include "formats/FEMAPWriter.h"
#include "formats/MeshWriter.h"

namespace io {

class FEMAPMeshWriter : public MeshWriter, public FEMAPWriter {
 public:
  explicit FEMAPMeshWriter(File* file);

  // False when the mesh lacks its sets or the file could not be opened.
  bool writeMesh(fem::Mesh* mesh) override;
  void writeNodeHeader() override;
  void writeElementHeader() override;
  void writeNodes(fem::NodeSet* nodes) override;
  void writeElements(fem::ElementSet* elements) override;
  void writeNode(fem::Node* node) override;
  void writeElement(fem::Element* element) override;

  // The FEMAP element type written for a topology.
  static int getFEMAP_type(int topology);
};

}  // namespace io
