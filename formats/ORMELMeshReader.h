#pragma once
// Reads the native ORMEL text mesh: a "GRID" node section and a "CONC"
// connectivity section, each closed by a line holding -1.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/io/FreeFormattedReader.h"
#include "formats/AppendOnlyChunks.h"
#include "formats/MeshReader.h"

namespace fem {
class Element;
class ElementType;
class Node;
class NodeSet;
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

  // A line whose only field is -1.
  static bool isTerminatorLine(const char* line);
  // The fields of an element line (separated by blanks and commas), each an
  // integer read whole (0 in place of one that is not). unfit, when given,
  // receives the first field that is not an integer of the int range (out
  // of it an id would wrap) and unfitAt its position in values.
  static void parseIntegersFromLine(const char* line, std::vector<int>& values, std::string* unfit = nullptr,
                                    int* unfitAt = nullptr);
  static int ormelNodeCountFromType(int code);
  static bool isSurfaceTopology(int code);
  static bool isVolumeTopology(int code);
  static bool readConnectivityContinuation(FreeFormattedReader& reader, int count,
                                           std::vector<int>& ids);
  static void convertElementNodes_ORMELtoInternal(fem::ElementType* type, int* ids);
  // A node line is "id x y z", blank separated, each field read whole; for
  // any other line false, and fault (when given) receives why it is none.
  static bool parseNodeLine(const char* line, int& id, double& x, double& y, double& z,
                            std::string* fault = nullptr);

  const char* currentLine = nullptr;

 private:
  // The node ids of the record whose first-line integers are `values`: false when its node ids run
  // into a terminator line or the end of the file.
  bool readRecord(const std::vector<int>& values, std::vector<int>& ids);
  // The counting pass itself (counter keeps what it parses).
  bool countLines();
  // The file, line and block (when not empty) in front of the reason.
  std::string placed(int line, const std::string& block, const std::string& reason) const override;
  const char* nodeBlock() const override { return "GRID"; }
  void controlCharacter(std::size_t column) override;
  // Ends the load: the block reaches the end of the file unclosed.
  [[noreturn]] void refuseCutShort(const std::string& block) const;
  // Ends the load when a second-order element lists its corners first (the
  // given ids) where its internal order (internal) folds it over itself.
  void refuseCornersFirst(fem::NodeSet* nodes, const fem::Element& element, int code, int line,
                          const int* fileIds, const int* internal);
  // The node of the id, or null when the GRID block holds none.
  const fem::Node* nodeById(fem::NodeSet* nodes, int id) const;
  // Two element records of one id end the load, naming both lines.
  void requireDistinctElementIds();
  std::vector<std::pair<int, int>> elementLines;  // (element id, line) of the counted records

  // The element of a record (its line, id, code and property id, and its
  // node ids in the file's order, which a degenerate prism rotates) at the
  // next free place of its kind; codes without an element leave none.
  void fillElement(fem::NodeSet* nodes, fem::ElementSet* elements, int recordLine, const int* head, int* ids);

  // parseNodeLine and parseIntegersFromLine of the line just read. The
  // counting pass of a load keeps the nodes and element records it parsed,
  // and the mesh is filled from them instead of reading the file again.
  bool nodeLine(const char* line, int& id, double& x, double& y, double& z, std::string* fault = nullptr);
  void integersOf(const char* line, std::vector<int>& values);
  void forgetParsedLines();

  struct ParsedNode {
    int line;
    int id;
    double x, y, z;
  };
  struct ParsedRecord {
    int line;
    int head[3];  // element id, code, property id
    int* ids;     // its node ids in parsedIds, as many as the code has
  };
  bool keepParsed = false;  // set during the counting pass of a load
  AppendOnlyChunks<ParsedNode> parsedNodes;
  AppendOnlyChunks<ParsedRecord> parsedRecords;
  AppendOnlyChunks<int> parsedIds;
  std::vector<int> continuationValues;  // scratch of readRecord
  // The field of the last line parsed in the counting pass that is no
  // integer of the int range (empty when none), and its position on the line.
  std::string unfitInteger;
  int unfitPosition = 0;
  // Why the last readRecord failed: the file ended (else a -1 line came).
  bool recordHitEnd = false;
  // The first integer of the last record's last line past its node ids.
  std::optional<int> recordExtra;
  // Refuses an integer of the current element line (the record's first line
  // when firstLine) that does not fit, naming it as written.
  void requireFittingIntegers(bool firstLine);
};

}  // namespace io
