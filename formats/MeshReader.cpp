/*
 * Supplies the steps the mesh readers share: parsing ids, sizing the mesh from the counted totals,
 * sorting nodes, finding element types and turning node ids into pointers. The counts must be set
 * before newMesh, and nodes must be filled and sorted before elements are attached, because
 * elements keep pointers into the node array. An element needs its type before its nodes, since
 * the type says how many ids to resolve. finishMesh comes last and rejects incomplete data.
 * Failures that end a load go through utility::refuse with MESH_ERROR.
 */
#include "formats/MeshReader.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "formats/MeshWriter.h"

namespace io {

// Without first, the initial 0 would remain the minimum of positive ids. Ids 7, 3, 12 give bounds
// 3 and 12.
void MeshReader::noteNodeId(int id, bool first) {
  if (first || id > maxNodeId) maxNodeId = id;
  if (first || id < minNodeId) minNodeId = id;
}

void MeshReader::noteElementId(int id, bool first) {
  if (first || id > maxElementId) maxElementId = id;
  if (first || id < minElementId) minElementId = id;
}

void MeshReader::noteDropped(int code, int line) {
  Dropped& entry = dropped[code];
  // The post-increment is 0 only for a code's first record, so later records raise the count but
  // keep the first line.
  if (entry.count++ == 0) entry.firstLine = line;
}

// The map is ordered, so warnings come out by ascending code. Clearing it afterwards keeps a
// second call from repeating them.
void MeshReader::warnDropped(const std::string& where, const char* block, const char* codeWord) {
  for (const auto& [code, entry] : dropped)
    utility::warn(where + ", line " + std::to_string(entry.firstLine) + ", " + block + ": " +
                  std::to_string(entry.count) + " element records of " + codeWord + " " + std::to_string(code) +
                  " (the first on this line) are not read: no element type of the reader has that " + codeWord);
  dropped.clear();
}

namespace {

bool isFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, which must outlive it; blank text gives an empty
// view.
std::string_view trimmedField(std::string_view text) {
  while (!text.empty() && isFieldBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isFieldBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// On failure id keeps its old value, so callers must test the returned reason before using it.
std::string readMeshId(std::string_view text, const std::string& what, int& id, bool zero) {
  const std::string_view field = trimmedField(text);
  if (field.empty()) return "the " + what + " is blank";
  if (!Converter::isIntegerText(field)) return "the " + what + " \"" + std::string(field) + "\" is not an integer";
  // The digits decide, whatever their count: never wrapped or clamped.
  std::size_t at = field[0] == '+' || field[0] == '-' ? 1 : 0;
  while (at + 1 < field.size() && field[at] == '0') ++at;
  // Leading zeros are gone but the last digit stays: "007" becomes "7" and "000" becomes "0".
  const std::string_view digits = field.substr(at);
  const bool negative = field[0] == '-';
  const bool isZero = digits == "0";
  if (isZero && zero) {
    id = 0;
    return "";
  }
  long long value = 0;
  // Ten digits are enough for 2147483647 and fit a long long, so 2147483648 converts exactly and
  // is then refused by value; longer digit strings are not converted at all.
  if (!negative && !isZero && digits.size() <= 10 && Converter::wholeInt(digits, value) && value <= kLargestMeshId) {
    id = static_cast<int>(value);
    return "";
  }
  return meshIdRangeReason(what, std::string(field), zero ? 0 : 1);
}

bool isMeshIdText(const std::string& text) {
  int id = 0;
  return readMeshId(text, "id", id).empty();
}

std::string meshIdRangeReason(const std::string& what, const std::string& text, int lowest) {
  return what + " " + std::string(trimmedField(text)) + " is outside " + std::to_string(lowest) +
         " to 2147483647, the ids a mesh can hold";
}

// Allocates from the reader's counts, so the counting pass must have run; the filling pass must
// stay within these sizes.
std::unique_ptr<fem::Mesh> MeshReader::newMesh() const {
  auto mesh = std::make_unique<fem::Mesh>();
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(no_nodes));
  mesh->nodeSet->nodes = std::make_unique<fem::Node[]>(no_nodes);
  mesh->setElementSet(std::make_unique<fem::ElementSet>(no_volumeElements, no_surfaceElements));
  return mesh;
}

std::string MeshReader::placed(int line, const std::string& block, const std::string& reason) const {
  return "ERROR: line " + std::to_string(line) + (block.empty() ? "" : ", block " + block) + ": " + reason;
}

// The text comes from the virtual placed, so a reader that overrides it changes the form of these
// messages too.
void MeshReader::refuseAt(int line, const std::string& block, const std::string& reason) const {
  utility::refuse(utility::Error::MESH_ERROR, placed(line, block, reason));
}

void MeshReader::sortFilledNodes(fem::NodeSet& nodes) {
  nodes.sortNodes([this](int id, int first, int second) {
    const auto lineOf = [this](int at) {
      return at >= 0 && static_cast<std::size_t>(at) < nodeLines.size() ? nodeLines[static_cast<std::size_t>(at)] : 0;
    };
    refuseAt(lineOf(second), nodeBlock(),
             "Node No." + std::to_string(id) + " is input in double (first on line " +
                 std::to_string(lineOf(first)) + "); each node needs an id of its own");
  });
}

void MeshReader::keepFilledNodes(fem::NodeSet& nodes) {
  // Cut to the filled count first, so that unfilled slots, which would share an id, are neither
  // sorted nor indexed.
  nodes.no_nodes = nodesFilled;
  sortFilledNodes(nodes);
  std::vector<int> ids(static_cast<std::size_t>(nodes.no_nodes > 0 ? nodes.no_nodes : 0));
  for (int i = 0; i < nodes.no_nodes; ++i) ids[i] = nodes.nodes[i].id;
  // Built after the sort, because the index must give positions in the sorted array.
  nodeIndex = fem::IdIndex(ids.data(), nodes.no_nodes);
}

void requireFiniteCoordinates(const fem::NodeSet& nodes) {
  if (!nodes.nodes) return;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (std::isfinite(node.x) && std::isfinite(node.y) && std::isfinite(node.z)) continue;
    char text[160];
    std::snprintf(text, sizeof text, "ERROR: node %d has a non-finite coordinate (%g, %g, %g)", node.id,
                  node.x, node.y, node.z);
    utility::refuse(utility::Error::MESH_ERROR, text);
  }
}

// The counts are taken from the sets and not from the counting pass, as a set may have been
// shortened since.
void MeshReader::finishMesh(fem::Mesh& mesh) {
  requireFiniteCoordinates(*mesh.nodeSet);
  requireTypedElements(*mesh.elementSet);
  mesh.no_nodes = mesh.nodeSet->no_nodes;
  mesh.no_volumeElements = mesh.elementSet->no_volumeElements();
  mesh.no_surfaceElements = mesh.elementSet->no_surfaceElements();
}

bool MeshReader::assignType(bool (*find)(int, fem::ElementType**), int code,
                            fem::Element* element) {
  fem::ElementType* type = nullptr;
  if (!find(code, &type)) return false;
  element->elementType = type;
  return true;
}

namespace {

// Points the element at the nodes of its ids (through the index first, when
// given, then the set); the position of the first id the set does not hold,
// or -1.
int attachNodes(fem::NodeSet* nodes, const fem::IdIndex* index, const int* ids, fem::Element* element) {
  // An element without a type gets an empty node list and counts as fully attached;
  // requireTypedElements catches it later.
  const int count = element->elementType != nullptr ? element->elementType->no_nodes : 0;
  const int held = nodes != nullptr && nodes->nodes ? nodes->no_nodes : 0;
  // Every slot starts null, so after an early return the slots from the missing id onwards are
  // null.
  element->nodes.assign(static_cast<std::size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    int at = index != nullptr ? index->find(ids[i]) : -1;
    // Not placed (or the set changed since the index was made): the set decides.
    if (!(at >= 0 && at < held && nodes->nodes[at].id == ids[i]))
      at = held > 0 ? nodes->findNode(0, held - 1, ids[i]) : -1;
    if (at < 0 || nodes->nodes[at].id != ids[i]) return i;
    element->nodes[i] = &nodes->nodes[at];
  }
  return -1;
}

}  // namespace

// Reads elementType without a test. attachNodes reports a missing position only for an element
// that has a type, so its callers meet this.
std::string MeshReader::missingNodeReason(int id, const fem::Element& element) {
  return "Node " + std::to_string(id) + " is not found for element No. " + std::to_string(element.id) +
         ", FEMAP_topology " + std::to_string(element.elementType->FEMAP_topology);
}

void MeshReader::setNodesOfElement(fem::NodeSet* nodes, int* ids, fem::Element* element) {
  const int missing = attachNodes(nodes, nullptr, ids, element);
  if (missing >= 0)
    utility::refuse(utility::Error::MESH_ERROR, "**** " + missingNodeReason(ids[missing], *element) + "****");
}

int MeshReader::attachNodesByIndex(fem::NodeSet* nodes, const int* ids, fem::Element* element) const {
  return attachNodes(nodes, &nodeIndex, ids, element);
}

// Pass byIndex false when nodeIndex was not built by keepFilledNodes, as after sortFilledNodes
// alone.
void MeshReader::setNodesOfElementAt(int line, const char* block, fem::NodeSet* nodes, int* ids,
                                     fem::Element* element, bool byIndex) {
  const int missing = attachNodes(nodes, byIndex ? &nodeIndex : nullptr, ids, element);
  if (missing >= 0) refuseAt(line, block, missingNodeReason(ids[missing], *element));
}

// Takes six ids and leaves them unchanged when no vertical pair matches. Example: 1 2 3 / 4 2 5
// matches at position 1, so shift is 1 and the list becomes 2 3 1 / 2 5 4. Both triangles turn by
// the same step, which keeps each bottom node under its top node.
bool MeshReader::checkLinearPyramidOrPrism_ORMEL(int* ids) {
  // A B C / D E F: the collapsed vertical edge is rotated to the front.
  if (ids[0] == ids[3]) return true;
  int shift = 0;
  if (ids[1] == ids[4]) shift = 1;
  else if (ids[2] == ids[5]) shift = 2;
  else return false;
  int rotated[6];
  for (int k = 0; k < 3; ++k) {
    rotated[k] = ids[(k + shift) % 3];
    rotated[3 + k] = ids[3 + (k + shift) % 3];
  }
  for (int k = 0; k < 6; ++k) ids[k] = rotated[k];
  return true;
}

// Takes fifteen ids; only corner pairs are compared, not mid-side nodes. Corners stand at every
// second ring position, so the rings turn by twice the shift and the vertical nodes by one. With
// shift 1 the new order takes positions 2 3 4 5 0 1, then 7 8 6, then 11 12 13 14 9 10.
bool MeshReader::checkQuadraricPyramidOrPrism_ORMEL(int* ids) {
  // Bottom ring 0..5, vertical mid-side nodes 6..8, top ring 9..14.
  if (ids[0] == ids[9]) return true;
  int shift = 0;
  if (ids[2] == ids[11]) shift = 1;
  else if (ids[4] == ids[13]) shift = 2;
  else return false;
  int rotated[15];
  for (int k = 0; k < 6; ++k) {
    rotated[k] = ids[(k + 2 * shift) % 6];
    rotated[9 + k] = ids[9 + (k + 2 * shift) % 6];
  }
  for (int k = 0; k < 3; ++k) rotated[6 + k] = ids[6 + (k + shift) % 3];
  for (int k = 0; k < 15; ++k) ids[k] = rotated[k];
  return true;
}

// Table entries are 1-based, and those outside 1 to nodeCount are skipped. Internal nodes the
// table does not name keep their old value, so the caller must initialise internalIds. If two
// positions name the same node, the later one wins.
void scatterToInternal(const int* table, int positions, int nodeCount, const int* fileIds,
                       int* internalIds) {
  for (int k = 0; k < positions; ++k) {
    const int t = table[k];
    if (t >= 1 && t <= nodeCount) internalIds[t - 1] = fileIds[k];
  }
}

namespace {

// Null catalogue entries are skipped and the first match wins, so catalogue order decides between
// types that share a code. type is written only on success.
template <class TypeSet>
bool findType(TypeSet* set, int count, int code, bool byORMEL, fem::ElementType** type) {
  for (int i = 0; i < count; ++i) {
    if (set[i] == nullptr) continue;
    const int c = byORMEL ? set[i]->ORMEL_code : set[i]->FEMAP_topology;
    if (c == code) {
      *type = set[i];
      return true;
    }
  }
  return false;
}

}  // namespace

// This and the three lookups below share the signature assignType expects for find.
bool findVolumeTypeByORMELCode(int code, fem::ElementType** type) {
  return findType(fem::VolumeElementType::volumeElementTypeSet,
                  fem::VolumeElementType::no_volumeElementTypes, code, true, type);
}
bool findSurfaceTypeByORMELCode(int code, fem::ElementType** type) {
  return findType(fem::SurfaceElementType::surfaceElementTypeSet,
                  fem::SurfaceElementType::no_surfaceElementTypes, code, true, type);
}
bool findVolumeTypeByFEMAPTopology(int topology, fem::ElementType** type) {
  return findType(fem::VolumeElementType::volumeElementTypeSet,
                  fem::VolumeElementType::no_volumeElementTypes, topology, false, type);
}
bool findSurfaceTypeByFEMAPTopology(int topology, fem::ElementType** type) {
  return findType(fem::SurfaceElementType::surfaceElementTypeSet,
                  fem::SurfaceElementType::no_surfaceElementTypes, topology, false, type);
}

// A null type marks a slot that was counted but never filled, or whose code found no type. Volume
// elements are checked first, and the first failure ends the load.
void requireTypedElements(const fem::ElementSet& elements) {
  auto check = [](const fem::Element& e) {
    if (e.elementType != nullptr) return;
    utility::refuse(utility::Error::MESH_ERROR,
                    "**** Element No. " + std::to_string(e.id) + " was not read; no mesh is loaded ****");
  };
  for (const fem::VolumeElement& e : elements.volumeElements) check(e);
  for (const fem::SurfaceElement& e : elements.surfaceElements) check(e);
}

// The flag and the pointer must both be set; otherwise the number read from the file is used.
int writtenPropertyId(const fem::Element* element) {
  if (element->materialAssigned && element->materialProperty != nullptr)
    return element->materialProperty->id;
  return element->materialNumber;
}

}  // namespace io
