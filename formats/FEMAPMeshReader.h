#pragma once
// Reads the node blocks 403 and element blocks 404 of a FEMAP neutral file.
#include <string>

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
  // Reads up to the block's closing -1 line; the file ending first is refused.
  void skipBlock(const char* block);
  // The file, line and block (when not empty) in front of the reason.
  std::string placed(int line, const std::string& block, const std::string& reason) const override;
  const char* nodeBlock() const override { return kFEMAPNodeBlock; }
  void controlCharacter(std::size_t column) override;
  // Ends the load: the block reaches the end of the file without its
  // closing -1 line.
  [[noreturn]] void refuseCutShort(const std::string& block) const;
  // The version as the file states it ("4.41").
  std::string versionText() const;
};

}  // namespace io
