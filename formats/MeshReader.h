#pragma once
// Common shape of every mesh reader: a counting pass that sizes the arrays,
// a rewind, a filling pass, and the resolution of element node ids into
// node pointers. A load either returns a complete mesh or none.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/mesh/IdIndex.h"
#include "core/mesh/Mesh.h"

namespace fem {
class ElementType;
}  // namespace fem

namespace io {

class MeshReader {
 public:
  MeshReader(const MeshReader&) = delete;
  MeshReader& operator=(const MeshReader&) = delete;
  virtual ~MeshReader() = default;

  // True only when nodes and elements were counted; the file is then rewound.
  virtual bool counter() = 0;
  // The caller owns the mesh; null when the counting pass fails. A mesh that
  // cannot be completed ends the load with utility::Error::MESH_ERROR.
  virtual std::unique_ptr<fem::Mesh> loadMesh() = 0;
  virtual std::unique_ptr<fem::Mesh> inputGeometry() = 0;
  virtual void readNodes(fem::NodeSet* nodes) = 0;
  virtual void readElements(fem::NodeSet* nodes, fem::ElementSet* elements) = 0;
  virtual void readNode(fem::Node* node) = 0;
  // First catalogue type whose format code equals `code`; false, element
  // unchanged, when none has it.
  virtual bool readVolumeElement(int code, fem::VolumeElement* element) = 0;
  virtual bool readSurfaceElement(int code, fem::SurfaceElement* element) = 0;

  // ids: the element's node ids in internal order. A missing id prints the
  // missing-node message and throws utility::Error::MESH_ERROR.
  static void setNodesOfElement(fem::NodeSet* nodes, int* ids, fem::Element* element);
  // "Node 9 is not found for element No. 1, FEMAP_topology 8": the
  // missing-node message without its place.
  static std::string missingNodeReason(int id, const fem::Element& element);
  // A prism list in ORMEL order whose vertical edge has collapsed is a
  // pyramid: true, with the list rotated so that the collapsed edge is first.
  static bool checkLinearPyramidOrPrism_ORMEL(int* ids);
  static bool checkQuadraricPyramidOrPrism_ORMEL(int* ids);

  const char* nodeHeader = "";
  const char* elementHeader = "";
  int no_nodes = 0;
  int no_volumeElements = 0;
  int no_surfaceElements = 0;
  int maxNodeId = 0;
  int minNodeId = 0;
  int maxElementId = 0;
  int minElementId = 0;

 protected:
  MeshReader() = default;
  // An empty mesh with room for the counted nodes and elements.
  std::unique_ptr<fem::Mesh> newMesh() const;
  // Ends the node pass: the set keeps the nodes filled so far, sorted by id,
  // and nodeIndex places their ids.
  void keepFilledNodes(fem::NodeSet& nodes);
  // Sorts the nodes filled so far by id; a repeated id ends the load naming
  // the lines of both nodes (nodeLines).
  void sortFilledNodes(fem::NodeSet& nodes);
  // The line of each node filled, in fill order (the readers push it).
  std::vector<int> nodeLines;
  // setNodesOfElement through nodeIndex (or the set alone when byIndex is
  // false); a missing node ends the load naming the element's line.
  void setNodesOfElementAt(int line, const char* block, fem::NodeSet* nodes, int* ids, fem::Element* element,
                           bool byIndex = true);
  // Points the element at the nodes of its ids through nodeIndex (then the
  // set): the position of the first id the set does not hold, or -1.
  int attachNodesByIndex(fem::NodeSet* nodes, const int* ids, fem::Element* element) const;
  // Ends the load with the reason placed as the reader's messages place it.
  [[noreturn]] void refuseAt(int line, const std::string& block, const std::string& reason) const;
  // The reason with the file, its line and the block (when not empty) in
  // the reader's own form.
  virtual std::string placed(int line, const std::string& block, const std::string& reason) const;
  // The block that node lines stand in, as refuseAt names it.
  virtual const char* nodeBlock() const { return ""; }
  // Ends the load: every element must have a type (requireTypedElements);
  // the mesh records the node and element counts its sets hold.
  static void finishMesh(fem::Mesh& mesh);
  // Gives the element the type that find reports for code; false, element
  // unchanged, when there is none.
  static bool assignType(bool (*find)(int, fem::ElementType**), int code, fem::Element* element);

  // Element records the reader drops because no element type has their
  // code: count and first line per code, warned about once per load.
  void noteDropped(int code, int line);
  // One warning per dropped code: "<where>, line L, <block>: N element
  // records of <codeWord> C (the first on this line) are not read: ...".
  void warnDropped(const std::string& where, const char* block, const char* codeWord);
  struct Dropped {
    int count = 0;
    int firstLine = 0;
  };
  std::map<int, Dropped> dropped;

  // Position of each node id in the sorted set (keepFilledNodes).
  fem::IdIndex nodeIndex;
  // Entries the filling pass has placed so far.
  int nodesFilled = 0;
  int volumeFilled = 0;
  int surfaceFilled = 0;
  // Keeps the id bounds; the first value seen sets both.
  void noteNodeId(int id, bool first);
  void noteElementId(int id, bool first);
};

// Node and element ids of a mesh run from 1 to 2147483647: every id table,
// result file and derived number (split nodes, mid-side nodes) holds them
// in a 32-bit signed integer.
constexpr long long kLargestMeshId = 2147483647LL;
// True when `text`, a decimal integer as written (blanks around it allowed),
// lies in 1..kLargestMeshId. Never wraps or clamps: the digits decide.
bool isMeshIdText(const std::string& text);
// The reason an id as written is refused: "<what> <text> is outside 1 to
// 2147483647, the ids a mesh can hold" (0 to ... where lowest is 0).
std::string meshIdRangeReason(const std::string& what, const std::string& text, int lowest = 1);
// The one reading of an id field of every mesh reader (ORMEL, FEMAP, both
// NASTRAN routes): the field, blanks around it aside, is an optional sign
// and decimal digits with a value of 1 to 2147483647, or 0 where `zero`
// allows it (an empty node slot, a property "none"). Empty when it reads
// (`id` set); else why not, naming the field `what`: "the node id is
// blank", "the node id \"x\" is not an integer" (a sign alone, "+-0" and
// "0-0" are none), or the range reason above.
std::string readMeshId(std::string_view text, const std::string& what, int& id, bool zero = false);

// Scatter of a file list into internal order through a node table: internal
// node table[k] takes fileIds[k] for every k with 1 <= table[k] <= nodeCount.
void scatterToInternal(const int* table, int positions, int nodeCount, const int* fileIds,
                       int* internalIds);

// Every node coordinate must be finite; otherwise the load ends with
// utility::Error::MESH_ERROR and a message naming the node.
void requireFiniteCoordinates(const fem::NodeSet& nodes);

// Every element of the set must have been given a type by the filling pass;
// otherwise the load ends with utility::Error::MESH_ERROR.
void requireTypedElements(const fem::ElementSet& elements);

// Sets the element's type to the first catalogue type whose ORMEL code (or
// FEMAP topology) equals code; false when there is none.
bool findVolumeTypeByORMELCode(int code, fem::ElementType** type);
bool findSurfaceTypeByORMELCode(int code, fem::ElementType** type);
bool findVolumeTypeByFEMAPTopology(int topology, fem::ElementType** type);
bool findSurfaceTypeByFEMAPTopology(int topology, fem::ElementType** type);

}  // namespace io
