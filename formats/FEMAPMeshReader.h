#pragma once
// Reads the node blocks 403 and element blocks 404 of a FEMAP neutral file.
#include <string>
#include <vector>

#include "formats/FEMAPReader.h"
#include "formats/MeshReader.h"

namespace io {

class FEMAPMeshReader : public MeshReader, public FEMAPReader {
 public:
  explicit FEMAPMeshReader(File* file);

  bool counter() override;
  std::unique_ptr<fem::Mesh> loadMesh() override;
  std::unique_ptr<fem::Mesh> inputGeometry() override;
  // Each block appends after the entries of the blocks before it.
  void readNodes(fem::NodeSet* nodes) override;
  void readElements(fem::NodeSet* nodes, fem::ElementSet* elements) override;
  void readNode(fem::Node* node) override;
  // Reads the current line as a node record (id, x, y, z); why it is none
  // when it is not, "" when it is.
  std::string nodeRecordFault(int& id, double xyz[3]) const;
  bool readVolumeElement(int code, fem::VolumeElement* element) override;
  bool readSurfaceElement(int code, fem::SurfaceElement* element) override;

  struct ElementRecord {
    int id = 0;
    int propertyId = 0;
    int topology = 0;
    int slots[20] = {0};
  };
  // Reads the record that starts on the current line, each of its lines
  // by the layout the file's version gives it; false when the file ends
  // inside the record.
  bool readElementRecord(ElementRecord& record);
  // 3 volume, 2 surface, 0 not an element.
  static int elementKind(const ElementRecord& record);

 private:
  bool isBlockId(const char* line, const char* id) const;
  // The file, line and block (when not empty) in front of the reason.
  std::string placed(int line, const std::string& block, const std::string& reason) const override;
  const char* nodeBlock() const override { return kFEMAPNodeBlock; }
  void controlCharacter(std::size_t column) override;
  // Ends the load: the block reaches the end of the file (on line, when
  // given, else on the last line read) without its closing -1 line.
  [[noreturn]] void refuseCutShort(const std::string& block, int line = 0) const;
  // The version as the file states it ("4.41").
  std::string versionText() const;
  // The element of a record that starts on recordLine at the next free
  // place of its kind; a record of no readable kind leaves none.
  void fillElement(fem::NodeSet* nodes, fem::ElementSet* elements, int recordLine, const ElementRecord& r);

  // The counting pass of a load keeps the node records and the element
  // records of a readable kind it parsed, and the mesh is filled from them
  // instead of reading the file again.
  struct ParsedNode {
    int line;
    int id;
    double xyz[3];
  };
  struct ParsedElement {
    int line;
    ElementRecord record;
  };
  bool keepParsed = false;
  std::vector<ParsedNode> parsedNodes;
  std::vector<ParsedElement> parsedElements;
  // A block other than nodes and elements that the file's end cut short
  // (empty when none) and the file's last line, refused once the file is
  // counted.
  std::string cutBlock;
  int cutLine = 0;
};

}  // namespace io
