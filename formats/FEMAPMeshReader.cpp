#include "formats/FEMAPMeshReader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace io {

FEMAPMeshReader::FEMAPMeshReader(File* file) : FEMAPReader(file) {
  MeshReader::nodeHeader = "   403";
  MeshReader::elementHeader = "   404";
}

namespace {

// The id of a block id line as written ("   450" gives 450).
std::string blockId(const char* line) {
  std::string text = line != nullptr ? line : "";
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_first_of(" \t,\r\n", first);
  return text.substr(first, last == std::string::npos ? std::string::npos : last - first);
}

}  // namespace

bool FEMAPMeshReader::isBlockId(const char* line, const char* id) const {
  return line != nullptr && std::strncmp(line, id, 6) == 0;
}

int FEMAPMeshReader::elementKind(const ElementRecord& r) {
  switch (r.topology) {
    case 6: case 7: case 8: case 10: case 11: case 12: return 3;
    case 2: case 3: case 4: case 5: return 2;
    case 0: return (r.slots[0] > 0 && r.slots[1] > 0) ? 2 : 0;
    default: return 0;
  }
}

std::string FEMAPMeshReader::placed(int line, const std::string& block, const std::string& reason) const {
  const char* path = file != nullptr ? file->getPath() : "";
  return "ERROR: the FEMAP mesh file \"" + std::string(path) + "\", line " + std::to_string(line) +
         (block.empty() ? "" : ", block " + block) + ": " + reason;
}

void FEMAPMeshReader::controlCharacter(std::size_t column) {
  refuseAt(getLineCount(), "", controlCharacterReason(line, column));
}

void FEMAPMeshReader::refuseCutShort(const std::string& block, int line) const {
  refuseAt(line > 0 ? line : getLinesRead(), block,
           "the file ends inside the block, before its closing -1 line; the mesh file is cut short");
}

std::string FEMAPMeshReader::versionText() const {
  char stated[32];
  std::snprintf(stated, sizeof stated, "%g", version);
  return stated;
}

namespace {

// The lines of an element record as the format lays them out: the fields
// of each line in order, their kind, and what the line holds.
enum class FieldKind { Header, Slot, Real, Int };

struct RecordLine {
  std::string role;
  std::vector<std::string> names;
  FieldKind kind;  // of the line's fields; the header's differ field by field
};

std::vector<std::string> numbered(const std::string& name, int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) names.push_back(name + " " + std::to_string(k));
  return names;
}

// The header fields that later versions add after the eighth, each an
// integer: the geometry id from version 5, the formulation and the two
// contact segments from 6, a second formulation from 8. None of them
// changes the mesh, but each is read as what it is.
struct AddedHeaderField {
  double version;
  const char* name;
};
const AddedHeaderField kAddedHeaderFields[] = {{5.0, "geometry id"},
                                               {6.0, "formulation"},
                                               {6.0, "first contact segment"},
                                               {6.0, "second contact segment"},
                                               {8.0, "second formulation"}};

// The record's lines for a version: the first line has 8 fields, one more
// from version 5, three more from 6 and one more from 8; then
// two lines of ten node slots; after version 4.1 an orientation line, two
// offset lines of three reals and a line of sixteen release flags.
std::vector<RecordLine> elementRecordLayout(double version) {
  std::vector<std::string> first = {"element id", "colour", "property id", "element type",
                                    "topology", "layer", "orientation id", "material orientation flag"};
  for (const AddedHeaderField& added : kAddedHeaderFields)
    if (version >= added.version) first.push_back(added.name);
  std::vector<RecordLine> lines = {{"the header", first, FieldKind::Header}};
  std::vector<std::string> slots = numbered("node slot", 20);
  lines.push_back({"node slots 1 to 10", {slots.begin(), slots.begin() + 10}, FieldKind::Slot});
  lines.push_back({"node slots 11 to 20", {slots.begin() + 10, slots.end()}, FieldKind::Slot});
  if (version > 4.1) {
    lines.push_back({"the orientation", numbered("orientation component", 3), FieldKind::Real});
    lines.push_back({"the offset at end A", numbered("end A offset component", 3), FieldKind::Real});
    lines.push_back({"the offset at end B", numbered("end B offset component", 3), FieldKind::Real});
    lines.push_back({"the release flags", numbered("release flag", 16), FieldKind::Int});
  }
  return lines;
}

// The element type a record of this topology is read as; null for a
// topology the reader does not read.
fem::ElementType* typeOfTopology(int topology) {
  if (topology == 0) return &fem::SurfaceElementType::LINE_N2E1;
  if (topology == 5) return &fem::SurfaceElementType::QUAD_N8E4;
  if (topology == 12) return &fem::VolumeElementType::HEXA_N20E36;
  fem::ElementType* type = nullptr;
  if (findVolumeTypeByFEMAPTopology(topology, &type) || findSurfaceTypeByFEMAPTopology(topology, &type))
    return type;
  return nullptr;
}

// True when the type has a node in slot j (a line: slots 1 and 2).
bool hasSlot(const fem::ElementType& type, int j) {
  if (type.FEMAP_nodes == nullptr) return j < 2;
  return j < type.no_FEMAP_nodes && type.FEMAP_nodes[j] >= 1 && type.FEMAP_nodes[j] <= type.no_nodes;
}

}  // namespace

bool FEMAPMeshReader::readElementRecord(ElementRecord& r) {
  // Each line of the record is read by its layout, every field at its
  // place: a blank, missing or extra field never moves another one.
  const std::vector<RecordLine> layout = elementRecordLayout(version);
  const int firstLine = getLineCount();
  const std::string stated = "a record of version " + versionText();
  std::string who;
  for (std::size_t l = 0; l < layout.size(); ++l) {
    const RecordLine& lay = layout[l];
    const std::string where = "line " + std::to_string(l + 1) + " of its record (" + lay.role + ")";
    if (l > 0) {
      if (readLine() == nullptr) return false;
      if (isDelimiter(getLine()))
        refuseAt(getLineCount(), kFEMAPElementBlock, who + ": the block's closing -1 line stands where " + where + " belongs; " +
                                            stated + " has " + std::to_string(layout.size()) + " lines");
    }
    const int at = getLineCount();
    const std::vector<std::string> fields = recordFields(getLineText());
    if (l == 0) {
      const std::string fault = readMeshId(fields.empty() ? std::string() : fields[0], "element id", r.id);
      if (!fault.empty()) {
        // A line the file's end cut off: the block is cut short.
        if (fields.size() < lay.names.size() && readLine() == nullptr) return false;
        refuseAt(at, kFEMAPElementBlock, fault);
      }
      who = "element " + std::to_string(r.id);
    }
    const std::size_t count = lay.names.size();
    // The fields given are read first: one that is no value of its kind
    // (two run together by a tab) is named itself.
    for (std::size_t k = l == 0 ? 1 : 0; k < count && k < fields.size(); ++k) {
      const std::string& text = fields[k];
      const std::string& name = lay.names[k];
      if (text.empty())
        refuseAt(at, kFEMAPElementBlock, who + ": its " + name + ", field " + std::to_string(k + 1) + " of " + where +
                                ", is blank; " + stated + " gives each of its fields a value, 0 for an empty node slot");
      int number = 0;
      double real = 0.0;
      if (l == 0 && k == 2) {
        // A property past the int range would be clamped onto another material.
        const std::string fault = readMeshId(text, name, r.propertyId, true);
        if (!fault.empty()) refuseAt(at, kFEMAPElementBlock, fault);
      } else if (lay.kind == FieldKind::Slot) {
        const std::string fault = readMeshId(text, "node id", r.slots[(l - 1) * 10 + k], true);
        if (!fault.empty()) refuseAt(at, kFEMAPElementBlock, fault);
      } else if (lay.kind == FieldKind::Real) {
        if (!wholeReal(text, real)) refuseAt(at, kFEMAPElementBlock, who + ": " + fieldFault("the " + name, text, false));
      } else if (!wholeInt(text, number)) {
        refuseAt(at, kFEMAPElementBlock, l == 0 ? fieldFault("the " + name, text, true)
                                   : who + ": " + fieldFault("the " + name, text, true));
      } else if (l == 0 && k == 4) {
        r.topology = number;
      }
    }
    if (fields.size() < count) {
      if (readLine() == nullptr) return false;
      refuseAt(at, kFEMAPElementBlock, who + ": " + where + " ends before its " + lay.names[fields.size()] + "; " + stated +
                              " holds " + std::to_string(count) + " fields on that line");
    }
    if (fields.size() > count)
      refuseAt(at, kFEMAPElementBlock, who + ": field " + std::to_string(count + 1) + " \"" + fields[count] +
                              "\" stands past the last field of " + where + ", its " + lay.names.back() + "; " +
                              stated + " holds " + std::to_string(count) + " fields on that line");
  }
  // A slot the element's type has no node in holds none, and one it has a
  // node in holds one: a node id is never read from another node's place.
  const fem::ElementType* type = elementKind(r) != 0 ? typeOfTopology(r.topology) : nullptr;
  if (type != nullptr) {
    for (int j = 0; j < 20; ++j) {
      const int slotLine = firstLine + 1 + j / 10;
      const std::string slot = "node slot " + std::to_string(j + 1);
      if (!hasSlot(*type, j) && r.slots[j] != 0)
        refuseAt(slotLine, kFEMAPElementBlock, who + ": its " + slot + " holds node " + std::to_string(r.slots[j]) +
                                      ", where an element of topology " + std::to_string(r.topology) + " (" +
                                      type->name + ") has no node; that slot is 0");
      if (hasSlot(*type, j) && r.slots[j] == 0)
        refuseAt(slotLine, kFEMAPElementBlock, who + ": its " + slot + " is 0 (empty), where an element of topology " +
                                      std::to_string(r.topology) + " (" + type->name + ") has a node");
    }
  }
  return true;
}

bool FEMAPMeshReader::counter() {
  no_nodes = no_volumeElements = no_surfaceElements = 0;
  cutBlock.clear();
  std::map<int, int> lineOfId;  // element id -> line of its record
  // The blocks are found as the filling pass finds them: a -1 line, the
  // block id on the next one. A node or element block whose id line lacks
  // the -1 before it would be counted here and not read there.
  int closedLine = 0;             // the -1 line that closed the last block
  std::string closedBlock;        // and that block's id
  const char* line;
  while ((line = readLine()) != nullptr) {
    if (!isDelimiter(line)) {
      for (const char* id : {MeshReader::nodeHeader, MeshReader::elementHeader})
        if (isBlockId(line, id)) {
          const std::string block = blockId(line);
          refuseAt(getLineCount(), block,
                   "the block " + block + " has no -1 line before its id line" +
                       (closedLine == getLineCount() - 1
                            ? " (the -1 line " + std::to_string(closedLine) + " closes the block " + closedBlock +
                                  " before it)"
                            : "") +
                       "; every block is a -1 line, its id line, its records and a closing -1 line, so the -1 "
                       "that opens block " + block + " is missing");
        }
      continue;
    }
    if ((line = readLine()) == nullptr) break;  // a -1 at the end opens nothing
    closedBlock = blockId(line);
    if (isBlockId(line, MeshReader::nodeHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        // The whole record is read here already: a line split in two (a
        // carriage return inside it) is refused where it is split.
        int id = 0;
        double xyz[3];
        const std::string fault = nodeRecordFault(id, xyz);
        if (!fault.empty()) {
          const int at = getLineCount();
          // A line the file's end cut off: the block is cut short.
          if (readLine() == nullptr) refuseCutShort(kFEMAPNodeBlock);
          refuseAt(at, kFEMAPNodeBlock, fault);
        }
        noteNodeId(id, no_nodes == 0);
        ++no_nodes;
        if (keepParsed) parsedNodes.push_back(ParsedNode{getLineCount(), id, {xyz[0], xyz[1], xyz[2]}});
      }
      // The block's closing -1 line, and what stood before it, is missing.
      if (line == nullptr) refuseCutShort(kFEMAPNodeBlock);
    } else if (isBlockId(line, MeshReader::elementHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        const int recordLine = getLineCount();
        ElementRecord record;
        if (!readElementRecord(record)) refuseCutShort(kFEMAPElementBlock);
        // Results, conditions and the written meshes name elements by id:
        // a second record of one id would make one of them unreachable.
        const auto known = lineOfId.emplace(record.id, recordLine);
        if (!known.second)
          refuseAt(recordLine, kFEMAPElementBlock,
                   "element " + std::to_string(record.id) + " is given again (first on line " +
                       std::to_string(known.first->second) + "); each element needs an id of its own");
        noteElementId(record.id, no_volumeElements + no_surfaceElements == 0);
        const int kind = elementKind(record);
        if (kind == 3) ++no_volumeElements;
        else if (kind == 2) ++no_surfaceElements;
        else noteDropped(record.topology, recordLine);
        if (keepParsed && kind != 0) parsedElements.push_back(ParsedElement{recordLine, record});
      }
      if (line == nullptr) refuseCutShort(kFEMAPElementBlock);
    } else {
      // Another block: its records are no nodes or elements, whatever they hold.
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
      }
      if (line == nullptr) {
        // Refused once the file is counted, naming the block.
        cutBlock = closedBlock;
        cutLine = getLinesRead();
        break;
      }
    }
    closedLine = getLineCount();
  }
  warnDropped("the FEMAP mesh file \"" + std::string(file != nullptr ? file->getPath() : "") + "\"",
              (std::string("block ") + kFEMAPElementBlock).c_str(),
              "topology");
  if (no_nodes <= 0 || no_volumeElements + no_surfaceElements <= 0) return false;
  resetFile();
  return true;
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::loadMesh() {
  readVersion();
  // The version decides how the records are read.
  if (!badVersion.empty())
    refuseAt(badVersionLine, "100", badVersion);
  return inputGeometry();
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::inputGeometry() {
  // The parsed records live for this load only, whichever way it ends.
  struct Forget {
    FEMAPMeshReader& reader;
    ~Forget() {
      reader.keepParsed = false;
      reader.parsedNodes = std::vector<ParsedNode>();
      reader.parsedElements = std::vector<ParsedElement>();
    }
  } forget{*this};
  parsedNodes.clear();
  parsedElements.clear();
  keepParsed = true;
  const bool counted = counter();
  keepParsed = false;
  if (!counted) return nullptr;
  // A block the file's end cut short loses what stood after it.
  if (!cutBlock.empty()) refuseCutShort(cutBlock, cutLine);
  auto mesh = newMesh();
  nodesFilled = volumeFilled = surfaceFilled = 0;
  nodeLines.clear();
  // The counting pass read and parsed every record: the mesh is filled from
  // what it kept, in file order, without reading the file again. Every node
  // comes before any element, wherever the blocks stand, so that all
  // elements resolve against the complete, sorted node array.
  fem::NodeSet* nodes = mesh->nodeSet.get();
  nodeLines.reserve(parsedNodes.size());
  for (const ParsedNode& node : parsedNodes) {
    if (nodesFilled >= no_nodes) break;
    nodes->nodes[nodesFilled++].initialize(node.id, node.xyz[0], node.xyz[1], node.xyz[2]);
    nodeLines.push_back(node.line);
  }
  parsedNodes = std::vector<ParsedNode>();
  keepFilledNodes(*nodes);
  for (const ParsedElement& element : parsedElements)
    fillElement(nodes, mesh->elementSet.get(), element.line, element.record);
  finishMesh(*mesh);
  return mesh;
}

void FEMAPMeshReader::readNodes(fem::NodeSet* nodes) {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
    if (nodesFilled >= no_nodes) continue;
    readNode(&nodes->nodes[nodesFilled++]);
    nodeLines.push_back(getLineCount());
  }
}

namespace {

// The fields of a node record as the format lays them out, in order.
const char* const kNodeFields[] = {"node id", "definition system", "output system", "layer", "colour",
                                   "1st permanent constraint", "2nd permanent constraint",
                                   "3rd permanent constraint", "4th permanent constraint",
                                   "5th permanent constraint", "6th permanent constraint",
                                   "x coordinate", "y coordinate", "z coordinate", "node type"};
constexpr std::size_t kFirstCoordinate = 11;
constexpr std::size_t kNodeType = 14;

}  // namespace

std::string FEMAPMeshReader::nodeRecordFault(int& id, double xyz[3]) const {
  // A node record is read by its layout, field by field at its place: a
  // field missing, one too many or two run into one (a tab for a comma)
  // would move every coordinate after it.
  const std::vector<std::string> fields = recordFields(getLineText());
  const std::string fault = readMeshId(fields.empty() ? std::string() : fields[0], "node id", id);
  if (!fault.empty()) return fault;
  const std::string name = "node " + std::to_string(id);
  // Versions after 4.41 end the record with the node type; 4.41 files end
  // after z or, as this system writes them, with a trailing 0 there.
  const bool typeRequired = version > 4.41 + 1e-9;
  const std::size_t required = typeRequired ? kNodeType + 1 : kNodeType;
  if (fields.size() < required)
    return name + ": the record ends before its " + kNodeFields[fields.size()] + "; a node record stands on one line";
  if (fields.size() > kNodeType + 1)
    return name + ": field " + std::to_string(kNodeType + 2) + " \"" + fields[kNodeType + 1] +
           "\" follows the record's last field, its node type; a node record of version " + versionText() +
           " holds " + (typeRequired ? "15 fields" : "14 or 15 fields");
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const std::string& text = fields[k];
    if (text.empty())
      return name + ": its " + kNodeFields[k] + ", field " + std::to_string(k + 1) +
             ", is blank; a node record gives each of its fields a value";
    const bool real = k >= kFirstCoordinate && k < kNodeType;
    int number = 0;
    if (real ? wholeReal(text, xyz[k - kFirstCoordinate]) : wholeInt(text, number)) continue;
    return name + ": its " + kNodeFields[k] + " \"" + text + "\" " + wholeFault(text, !real);
  }
  return "";
}

void FEMAPMeshReader::readNode(fem::Node* node) {
  int id = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  const std::string fault = nodeRecordFault(id, xyz);
  if (!fault.empty()) refuseAt(getLineCount(), kFEMAPNodeBlock, fault);
  node->initialize(id, xyz[0], xyz[1], xyz[2]);
}

bool FEMAPMeshReader::readVolumeElement(int code, fem::VolumeElement* element) {
  return assignType(findVolumeTypeByFEMAPTopology, code, element);
}

bool FEMAPMeshReader::readSurfaceElement(int code, fem::SurfaceElement* element) {
  return assignType(findSurfaceTypeByFEMAPTopology, code, element);
}

void FEMAPMeshReader::readElements(fem::NodeSet* nodes, fem::ElementSet* elements) {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
    const int recordLine = getLineCount();
    ElementRecord r;
    if (!readElementRecord(r)) return;
    fillElement(nodes, elements, recordLine, r);
  }
}

void FEMAPMeshReader::fillElement(fem::NodeSet* nodes, fem::ElementSet* elements, int recordLine,
                                  const ElementRecord& r) {
  const int kind = elementKind(r);
  fem::Element* element = nullptr;
  if (kind == 2 && surfaceFilled < elements->no_surfaceElements()) {
    fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
    if (r.topology == 0) e->elementType = &fem::SurfaceElementType::LINE_N2E1;
    else if (r.topology == 5) e->elementType = &fem::SurfaceElementType::QUAD_N8E4;
    else if (!readSurfaceElement(r.topology, e)) return;
    ++surfaceFilled;
    element = e;
  } else if (kind == 3 && volumeFilled < elements->no_volumeElements()) {
    fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
    if (r.topology == 12) e->elementType = &fem::VolumeElementType::HEXA_N20E36;
    else if (!readVolumeElement(r.topology, e)) return;
    ++volumeFilled;
    element = e;
  } else {
    return;
  }
  element->id = r.id;
  element->materialNumber = r.propertyId;
  element->setMaterialProperty();

  fem::ElementType* type = element->elementType;
  int internal[27] = {0};
  if (type->FEMAP_nodes == nullptr) {
    internal[0] = r.slots[0];
    internal[1] = r.slots[1];
  } else {
    scatterToInternal(type->FEMAP_nodes, type->no_FEMAP_nodes, type->no_nodes, r.slots, internal);
  }
  if (r.topology == 7 || r.topology == 11) {
    int ormel[15] = {0};
    for (int k = 0; k < type->no_ORMEL_nodes; ++k) ormel[k] = internal[type->ORMEL_nodes[k] - 1];
    const bool pyramid = r.topology == 7 ? checkLinearPyramidOrPrism_ORMEL(ormel)
                                         : checkQuadraricPyramidOrPrism_ORMEL(ormel);
    if (pyramid) {
      element->elementType = r.topology == 7 ? &fem::VolumeElementType::PYRAMID_N5E8
                                             : &fem::VolumeElementType::PYRAMID_N13E8;
      type = element->elementType;
      scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, ormel, internal);
    }
  }
  setNodesOfElementAt(recordLine, kFEMAPElementBlock, nodes, internal, element);
}

}  // namespace io
