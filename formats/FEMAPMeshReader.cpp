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

int FEMAPMeshReader::readWholeInt(const char* what, const char* block) {
  const std::string text = readString();
  int value = 0;
  // An empty token: the file's end, refused by the caller as a cut file.
  if (!text.empty() && !wholeInt(text, value))
    refuseAt(getLineCount(), block, std::string("the ") + what + " \"" + text + "\" " + wholeFault(text, true));
  return value;
}

void FEMAPMeshReader::refuseCutShort(const std::string& block) const {
  refuseAt(getLinesRead(), block,
           "the file ends inside the block, before its closing -1 line; the mesh file is cut short");
}

int FEMAPMeshReader::readId(const char* what, bool allowZero, const char* block) {
  const std::string text = readString();
  // A token that the file's end cut off is refused by the caller as a cut
  // file, an empty slot nowhere else.
  if (text.empty()) return 0;
  int id = 0;
  const std::string fault = readMeshId(text, what, id, allowZero);
  if (!fault.empty()) refuseAt(getLineCount(), block, fault);
  return id;
}

std::string FEMAPMeshReader::versionText() const {
  char stated[32];
  std::snprintf(stated, sizeof stated, "%g", version);
  return stated;
}

bool FEMAPMeshReader::readElementRecord(ElementRecord& r) {
  reset();
  // Every field is read as what it is, the ones not used too: a field of
  // another kind (two run together by a tab) would move the fields after it.
  r.id = readId("element id", false, "404");
  readWholeInt("colour", "404");
  // A property past the int range would be clamped onto another material.
  r.propertyId = readId("property id", true, "404");
  readWholeInt("element type", "404");
  r.topology = readWholeInt("topology", "404");
  readWholeInt("layer", "404");
  readWholeInt("orientation id", "404");
  readWholeInt("material orientation flag", "404");
  int extra = 0;
  if (version >= 5.0) extra += 1;
  if (version >= 6.0) extra += 3;
  if (version >= 8.0) extra += 1;
  for (int i = 0; i < extra; ++i) readString();
  for (int& slot : r.slots) slot = readId("node id", true, "404");
  // The node slots end their line: a field more before them (or a tab for
  // a comma) would have moved every slot after it by one.
  if (line.find_first_not_of(" ,\r\n", position) != std::string::npos) {
    const int at = getLineCount();
    const std::string more = readString();
    refuseAt(at, "404", "element " + std::to_string(r.id) + ": \"" + more +
                            "\" follows its 20th node slot on the slot's line; a record of version " +
                            versionText() + " holds " + std::to_string(8 + extra) +
                            " fields before its 20 node slots");
  }
  if (version > 4.1)
    for (int i = 0; i < 4; ++i)
      if (readLine() == nullptr) return false;
  return true;
}

bool FEMAPMeshReader::counter() {
  no_nodes = no_volumeElements = no_surfaceElements = 0;
  std::map<int, int> lineOfId;  // element id -> line of its record
  const char* line;
  while ((line = readLine()) != nullptr) {
    if (isBlockId(line, MeshReader::nodeHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        reset();
        const int id = readId("node id", false, "403");
        noteNodeId(id, no_nodes == 0);
        ++no_nodes;
      }
      // The block's closing -1 line, and what stood before it, is missing.
      if (line == nullptr) refuseCutShort("403");
    } else if (isBlockId(line, MeshReader::elementHeader)) {
      while ((line = readLine()) != nullptr && !isDelimiter(line)) {
        const int recordLine = getLineCount();
        ElementRecord record;
        if (!readElementRecord(record)) refuseCutShort("404");
        // Results, conditions and the written meshes name elements by id:
        // a second record of one id would make one of them unreachable.
        const auto known = lineOfId.emplace(record.id, recordLine);
        if (!known.second)
          refuseAt(recordLine, "404",
                   "element " + std::to_string(record.id) + " is given again (first on line " +
                       std::to_string(known.first->second) + "); each element needs an id of its own");
        noteElementId(record.id, no_volumeElements + no_surfaceElements == 0);
        const int kind = elementKind(record);
        if (kind == 3) ++no_volumeElements;
        else if (kind == 2) ++no_surfaceElements;
        else noteDropped(record.topology, recordLine);
      }
      if (line == nullptr) refuseCutShort("404");
    }
  }
  warnDropped("the FEMAP mesh file \"" + std::string(file != nullptr ? file->getPath() : "") + "\"", "block 404",
              "topology");
  if (no_nodes <= 0 || no_volumeElements + no_surfaceElements <= 0) return false;
  resetFile();
  return true;
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::loadMesh() {
  readVersion();
  // The version decides how the records are read.
  if (!badVersion.empty())
    refuseAt(badVersionLine, "100", "the version \"" + badVersion + "\" " + wholeFault(badVersion, false));
  return inputGeometry();
}

void FEMAPMeshReader::skipBlock(const char* block) {
  while ((currentLine = readLine()) != nullptr && !isDelimiter(currentLine)) {
  }
  if (currentLine == nullptr) refuseCutShort(block);
}

std::unique_ptr<fem::Mesh> FEMAPMeshReader::inputGeometry() {
  if (!counter()) return nullptr;
  auto mesh = newMesh();
  nodesFilled = volumeFilled = surfaceFilled = 0;
  nodeLines.clear();
  // Every node block is read before any element, wherever the blocks stand,
  // so that all elements resolve against the complete, sorted node array.
  for (int pass = 0; pass < 2; ++pass) {
    while ((currentLine = readLine()) != nullptr) {
      if (!isDelimiter(currentLine)) continue;
      if ((currentLine = readLine()) == nullptr) break;
      if (isBlockId(currentLine, MeshReader::nodeHeader) && pass == 0)
        readNodes(mesh->nodeSet.get());
      else if (isBlockId(currentLine, MeshReader::elementHeader) && pass == 1)
        readElements(mesh->nodeSet.get(), mesh->elementSet.get());
      else
        skipBlock(blockId(currentLine).c_str());
    }
    if (pass == 0) {
      keepFilledNodes(*mesh->nodeSet);
      resetFile();
    }
  }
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

// The fields of one line as the format separates them (blanks and commas;
// every other character, a tab too, belongs to a field), without the line
// end's blanks.
std::vector<std::string> lineFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != ',') ++at;
    std::string field = line.substr(start, at - start);
    while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.pop_back();
    std::size_t lead = 0;
    while (lead < field.size() && std::isspace(static_cast<unsigned char>(field[lead]))) ++lead;
    if (lead < field.size()) fields.push_back(field.substr(lead));
  }
  return fields;
}

}  // namespace

void FEMAPMeshReader::readNode(fem::Node* node) {
  // A node record is read by its layout, field by field at its place: a
  // field missing, one too many or two run into one (a tab for a comma)
  // would move every coordinate after it.
  const int line = getLineCount();
  const std::vector<std::string> fields = lineFields(getLineText());
  int id = 0;
  const std::string fault = readMeshId(fields.empty() ? std::string() : fields[0], "node id", id);
  if (!fault.empty()) refuseAt(line, "403", fault);
  const std::string name = "node " + std::to_string(id);
  // Versions after 4.41 end the record with the node type; 4.41 files end
  // after z or, as this system writes them, with a trailing 0 there.
  const bool typeRequired = version > 4.41 + 1e-9;
  const std::size_t required = typeRequired ? kNodeType + 1 : kNodeType;
  if (fields.size() < required)
    refuseAt(line, "403", name + ": the record ends before its " + kNodeFields[fields.size()] +
                              "; a node record stands on one line");
  if (fields.size() > kNodeType + 1) {
    const std::string stated = versionText();
    refuseAt(line, "403", name + ": field " + std::to_string(kNodeType + 2) + " \"" + fields[kNodeType + 1] +
                              "\" follows the record's last field, its node type; a node record of version " + stated +
                              " holds " + (typeRequired ? "15 fields" : "14 or 15 fields"));
  }
  double xyz[3];
  for (std::size_t k = 1; k < fields.size(); ++k) {
    const std::string& text = fields[k];
    const bool real = k >= kFirstCoordinate && k < kNodeType;
    int number = 0;
    if (real ? wholeReal(text, xyz[k - kFirstCoordinate]) : wholeInt(text, number)) continue;
    refuseAt(line, "403", name + ": its " + kNodeFields[k] + " \"" + text + "\" " + wholeFault(text, !real));
  }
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
    const int kind = elementKind(r);
    fem::Element* element = nullptr;
    if (kind == 2 && surfaceFilled < elements->no_surfaceElements()) {
      fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
      if (r.topology == 0) e->elementType = &fem::SurfaceElementType::LINE_N2E1;
      else if (r.topology == 5) e->elementType = &fem::SurfaceElementType::QUAD_N8E4;
      else if (!readSurfaceElement(r.topology, e)) continue;
      ++surfaceFilled;
      element = e;
    } else if (kind == 3 && volumeFilled < elements->no_volumeElements()) {
      fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
      if (r.topology == 12) e->elementType = &fem::VolumeElementType::HEXA_N20E36;
      else if (!readVolumeElement(r.topology, e)) continue;
      ++volumeFilled;
      element = e;
    } else {
      continue;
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
    setNodesOfElementAt(recordLine, "404", nodes, internal, element);
  }
}

}  // namespace io
