#pragma once
// Common shape of every mesh writer: a preamble, a node section and an
// element section (volume elements, then surface elements, in array order).
namespace fem {
class Element;
class ElementSet;
class Mesh;
class Node;
class NodeSet;
}  // namespace fem

namespace io {

class MeshWriter {
 public:
  MeshWriter(const MeshWriter&) = delete;
  MeshWriter& operator=(const MeshWriter&) = delete;
  virtual ~MeshWriter() = default;

  virtual bool writeMesh(fem::Mesh* mesh) = 0;
  virtual void writeNodeHeader() = 0;
  virtual void writeElementHeader() = 0;
  virtual void writeNodes(fem::NodeSet* nodes) = 0;
  virtual void writeElements(fem::ElementSet* elements) = 0;
  virtual void writeNode(fem::Node* node) = 0;
  virtual void writeElement(fem::Element* element) = 0;

  const char* nodeHeader = "";
  const char* elementHeader = "";
  int no_nodes = 0;
  int no_volumeElements = 0;
  int no_surfaceElements = 0;

 protected:
  MeshWriter() = default;
  // Takes the mesh's counts, then writes its node section and its element
  // section; the mesh must have both sets.
  void writeSections(fem::Mesh& mesh);
};

// The property id written for an element: its bound property's id, else the
// number it was read with.
int writtenPropertyId(const fem::Element* element);

}  // namespace io
