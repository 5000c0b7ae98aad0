#include "formats/MeshReader.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "formats/MeshWriter.h"

namespace io {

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
  if (entry.count++ == 0) entry.firstLine = line;
}

void MeshReader::warnDropped(const std::string& where, const char* block, const char* codeWord) {
  for (const auto& [code, entry] : dropped)
    utility::warn(where + ", line " + std::to_string(entry.firstLine) + ", " + block + ": " +
                  std::to_string(entry.count) + " element records of " + codeWord + " " + std::to_string(code) +
                  " (the first on this line) are not read: no element type of the reader has that " + codeWord);
  dropped.clear();
}

bool isMeshIdText(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  std::size_t end = at;
  long long value = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    value = value * 10 + (text[end] - '0');
    if (value > kLargestMeshId) return false;
    ++end;
  }
  if (end == at) return false;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n'))
    ++end;
  return end == text.size() && value >= 1;
}

std::string meshIdRangeReason(const std::string& what, const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  const std::string written = first == std::string::npos ? text : text.substr(first, last - first + 1);
  return what + " " + written + " is outside 1 to 2147483647, the ids a mesh can hold";
}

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
  nodes.no_nodes = nodesFilled;
  sortFilledNodes(nodes);
  std::vector<int> ids(static_cast<std::size_t>(nodes.no_nodes > 0 ? nodes.no_nodes : 0));
  for (int i = 0; i < nodes.no_nodes; ++i) ids[i] = nodes.nodes[i].id;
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
  const int count = element->elementType != nullptr ? element->elementType->no_nodes : 0;
  const int held = nodes != nullptr && nodes->nodes ? nodes->no_nodes : 0;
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

std::string MeshReader::missingNodeReason(int id, const fem::Element& element) {
  return "Node " + std::to_string(id) + " is not found for element No. " + std::to_string(element.id) +
         ", FEMAP_topology " + std::to_string(element.elementType->FEMAP_topology);
}

void MeshReader::setNodesOfElement(fem::NodeSet* nodes, int* ids, fem::Element* element) {
  const int missing = attachNodes(nodes, nullptr, ids, element);
  if (missing >= 0)
    utility::refuse(utility::Error::MESH_ERROR, "**** " + missingNodeReason(ids[missing], *element) + "****");
}

void MeshReader::setNodesOfElementAt(int line, const char* block, fem::NodeSet* nodes, int* ids,
                                     fem::Element* element, bool byIndex) {
  const int missing = attachNodes(nodes, byIndex ? &nodeIndex : nullptr, ids, element);
  if (missing >= 0) refuseAt(line, block, missingNodeReason(ids[missing], *element));
}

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

void scatterToInternal(const int* table, int positions, int nodeCount, const int* fileIds,
                       int* internalIds) {
  for (int k = 0; k < positions; ++k) {
    const int t = table[k];
    if (t >= 1 && t <= nodeCount) internalIds[t - 1] = fileIds[k];
  }
}

namespace {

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

void requireTypedElements(const fem::ElementSet& elements) {
  auto check = [](const fem::Element& e) {
    if (e.elementType != nullptr) return;
    utility::refuse(utility::Error::MESH_ERROR,
                    "**** Element No. " + std::to_string(e.id) + " was not read; no mesh is loaded ****");
  };
  for (const fem::VolumeElement& e : elements.volumeElements) check(e);
  for (const fem::SurfaceElement& e : elements.surfaceElements) check(e);
}

int writtenPropertyId(const fem::Element* element) {
  if (element->materialAssigned && element->materialProperty != nullptr)
    return element->materialProperty->id;
  return element->materialNumber;
}

}  // namespace io
