#pragma once
// Reads the native ORMEL text mesh: a "GRID" node section and a "CONC"
// connectivity section, each closed by a line holding -1.
#include <vector>

#include "core/FreeFormattedReader.h"
#include "formats/MeshReader.h"

namespace fem {
class ElementType;
}

namespace io {

class ORMELMeshReader : public MeshReader, public FreeFormattedReader {
 public:
  explicit ORMELMeshReader(File* file);

  bool counter() override;
  std::unique_ptr<fem::Mesh> loadMesh() override;
  std::unique_ptr<fem::Mesh> inputGeometry() override;
  // Each section appends after the entries of the sections before it.
  void readNodes(fem::NodeSet* nodes) override;
  void readElements(fem::NodeSet* nodes, fem::ElementSet* elements) override;
  void readNode(fem::Node* node) override;
  bool readVolumeElement(int code, fem::VolumeElement* element) override;
  bool readSurfaceElement(int code, fem::SurfaceElement* element) override;

  static bool isTerminatorLine(const char* line);
  static void parseIntegersFromLine(const char* line, std::vector<int>& values);
  static int ormelNodeCountFromType(int code);
  static bool isSurfaceTopology(int code);
  static bool isVolumeTopology(int code);
  static bool readConnectivityContinuation(FreeFormattedReader& reader, int count,
                                           std::vector<int>& ids);
  // The same with the caller's scratch for a line's integers (no allocation per record).
  static bool readConnectivityContinuation(FreeFormattedReader& reader, int count,
                                           std::vector<int>& ids, std::vector<int>& values);
  static void convertElementNodes_ORMELtoInternal(fem::ElementType* type, int* ids);
  // A node line is "id x y z"; lines that are not are skipped by both passes.
  static bool parseNodeLine(const char* line, int& id, double& x, double& y, double& z);

  const char* currentLine = nullptr;

 private:
  // The node ids of the record whose first-line integers are `values`: false when its node ids run
  // into a terminator line or the end of the file.
  bool readRecord(const std::vector<int>& values, std::vector<int>& ids);

  std::vector<int> continuationValues;  // scratch of readRecord
};

}  // namespace io
