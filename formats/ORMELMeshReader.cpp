#include "formats/ORMELMeshReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Error.h"
#include "core/io/LeadingDigits.h"
#include "core/io/RunRefusal.h"
#include "formats/SecondOrderNodeOrder.h"

namespace io {

namespace {

// The blanks of the C locale.
bool isBlank(char c) {
  // '\t' '\n' '\v' '\f' '\r' are 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The separators of an element record: blanks and commas.
bool isRecordSeparator(char c) { return c == ',' || isBlank(c); }

// The next field of the text at p, up to a separator of the kind given;
// empty at the text's end. p moves past the field.
template <class Separator>
std::string_view nextField(const char*& p, Separator separator) {
  while (*p != '\0' && separator(*p)) ++p;
  const char* first = p;
  while (*p != '\0' && !separator(*p)) ++p;
  return std::string_view(first, static_cast<std::size_t>(p - first));
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

bool hasDigit(const char* line) {
  // A record's line starts with its digits after a few blanks.
  const char* p = line;
  while (*p == ' ') ++p;
  return isDigit(*p) || std::strpbrk(p, "0123456789") != nullptr;
}

// Whether the line starts with the four letters of a block's header.
bool startsWithHeader(const char* line, const char* header) {
  return line[0] == header[0] && std::strncmp(line, header, 4) == 0;
}

// An id of one to nine digits, as nearly every field of a mesh file is,
// read where it stands: the end of the digits (before a byte that is no
// separator, or a tenth digit: the field is then read whole) or null.
// `end` is the end of the text (its NUL), or p itself when it is not known.
template <bool (*separator)(char)>
const char* shortId(const char* p, const char* end, int& value) {
  std::uint32_t run = 0;
  const int count = end - p >= 8 ? leadingDigits(p, run) : 8;
  if (count == 0) return nullptr;
  int digits = static_cast<int>(run);
  if (count < 8) {
    p += count;
  } else {
    const char* const first = p;
    for (digits = 0; isDigit(*p) && p - first < 9; ++p) digits = digits * 10 + (*p - '0');
    if (p == first) return nullptr;
  }
  if (*p != '\0' && !separator(*p)) return nullptr;
  value = digits;
  return p;
}

// A node line as mesh files write it: an id of digits and three short reals
// (Converter::shortReal), blank separated, with blanks alone after them.
// False for any other line, which the fields read whole then judge.
// `end` is the line's end (its NUL).
bool shortNodeLine(const char* p, const char* end, int& id, double xyz[3]) {
  while (isBlank(*p)) ++p;
  p = shortId<isBlank>(p, end, id);
  for (int k = 0; k < 3 && p != nullptr; ++k) {
    if (!isBlank(*p)) return false;
    while (isBlank(*p)) ++p;
    p = Converter::shortReal(p, end, xyz[k]);
    if (p != nullptr && *p != '\0' && !isBlank(*p)) return false;
  }
  if (p == nullptr) return false;
  while (isBlank(*p)) ++p;
  return *p == '\0';
}

// The line without the blanks around it.
std::string trimmed(const char* line) {
  const char* first = line;
  while (isBlank(*first)) ++first;
  const char* last = first + std::strlen(first);
  while (last > first && isBlank(last[-1])) --last;
  return std::string(first, static_cast<std::size_t>(last - first));
}

}  // namespace

ORMELMeshReader::ORMELMeshReader(File* file) : FreeFormattedReader(file) {
  nodeHeader = "GRID";
  elementHeader = "CONC";
}

bool ORMELMeshReader::isTerminatorLine(const char* line) {
  if (line == nullptr) return false;
  const char* p = line;
  // Only a line whose first field starts with a minus can be -1.
  while (isRecordSeparator(*p)) ++p;
  if (*p != '-') return false;
  int value = 0;
  return Converter::wholeInt(nextField(p, isRecordSeparator), value) && value == -1 &&
         nextField(p, isRecordSeparator).empty();
}

namespace {

// Past the separators at p, of a text that ends at `end` (its NUL): the
// blanks that pad fixed-width columns are passed eight at a time, since a
// field's width, and so the count of blanks before it, varies from field
// to field.
const char* pastSeparators(const char* p, const char* end) {
  for (;;) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    std::uint64_t word = 0;
    while (end - p >= 8 && (std::memcpy(&word, p, 8), word == kBlanks)) p += 8;
    if (end - p >= 8) p += __builtin_ctzll(word ^ kBlanks) / 8;
#endif
    while (*p == ' ') ++p;
    if (!isRecordSeparator(*p)) return p;
    ++p;
  }
}

// parseIntegersFromLine of a line of `length` bytes.
void integersOfLine(const char* line, std::size_t length, std::vector<int>& values, std::string* unfit,
                    int* unfitAt) {
  values.clear();
  if (unfit != nullptr) unfit->clear();
  if (line == nullptr) return;
  const char* const end = line + length;
  const char* p = line;
  for (;;) {
    p = pastSeparators(p, end);
    if (*p == '\0') break;
    int value = 0;
    if (const char* after = shortId<isRecordSeparator>(p, end, value)) {
      p = after;
      values.push_back(value);
      continue;
    }
    const std::string_view field = nextField(p, isRecordSeparator);
    if (!Converter::wholeInt(field, value) && unfit != nullptr && unfit->empty()) {
      unfit->assign(field);
      if (unfitAt != nullptr) *unfitAt = static_cast<int>(values.size());
    }
    values.push_back(value);
  }
}

}  // namespace

void ORMELMeshReader::parseIntegersFromLine(const char* line, std::vector<int>& values, std::string* unfit,
                                            int* unfitAt) {
  integersOfLine(line, line != nullptr ? std::strlen(line) : 0, values, unfit, unfitAt);
}

int ORMELMeshReader::ormelNodeCountFromType(int code) {
  switch (code) {
    case 101: return 1;
    case 102: return 2;
    case 203: return 3;
    case 204: return 4;
    case 206: return 6;
    case 208: return 8;
    case 304: return 4;
    case 305: return 5;
    case 306: return 6;
    case 308: return 8;
    case 310: return 10;
    case 313: return 13;
    case 315: return 15;
    case 320: return 20;
    default: return 0;
  }
}

bool ORMELMeshReader::isSurfaceTopology(int code) {
  return code == 203 || code == 204 || code == 206 || code == 208;
}

bool ORMELMeshReader::isVolumeTopology(int code) {
  return code == 304 || code == 305 || code == 306 || code == 308 || code == 310 || code == 313 ||
         code == 315 || code == 320;
}

namespace {

// Fills ids up to count from the following lines, each line's integers
// given by integersOf(line, values); false at a terminator or the end.
// extra, when given, receives the first integer of the record's last line
// past the count.
template <class Integers>
bool continueRecord(FreeFormattedReader& reader, int count, std::vector<int>& ids,
                    std::vector<int>& values, Integers integersOf, bool* hitEnd = nullptr,
                    std::optional<int>* extra = nullptr) {
  while (static_cast<int>(ids.size()) < count) {
    const char* line = reader.readLine();
    if (hitEnd != nullptr) *hitEnd = line == nullptr;
    if (line == nullptr || ORMELMeshReader::isTerminatorLine(line)) return false;
    integersOf(line, values);
    for (int v : values) {
      if (static_cast<int>(ids.size()) >= count) {
        if (extra != nullptr && !extra->has_value()) *extra = v;
        break;
      }
      ids.push_back(v);
    }
  }
  return true;
}

}  // namespace

bool ORMELMeshReader::readConnectivityContinuation(FreeFormattedReader& reader, int count,
                                                   std::vector<int>& ids) {
  std::vector<int> values;
  return continueRecord(reader, count, ids, values,
                        [](const char* line, std::vector<int>& parsed) { parseIntegersFromLine(line, parsed); });
}

void ORMELMeshReader::convertElementNodes_ORMELtoInternal(fem::ElementType* type, int* ids) {
  int internal[27] = {0};
  scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, ids, internal);
  for (int i = 0; i < type->no_nodes; ++i) ids[i] = internal[i];
}

bool ORMELMeshReader::parseNodeLine(const char* line, int& id, double& x, double& y, double& z,
                                    std::string* fault) {
  if (line == nullptr) return false;
  int quickId = 0;
  double quick[3];
  if (shortNodeLine(line, line + std::strlen(line), quickId, quick)) {
    id = quickId;
    x = quick[0];
    y = quick[1];
    z = quick[2];
    return true;
  }
  const char* p = line;
  std::string_view fields[5];
  int count = 0;
  for (std::string_view field = nextField(p, isBlank); !field.empty() && count < 5; field = nextField(p, isBlank))
    fields[count++] = field;
  const auto refused = [fault](const std::string& reason) {
    if (fault != nullptr) *fault = reason;
    return false;
  };
  if (count < 4)
    return refused("\"" + trimmed(line) +
                   "\" is no node line; a node line holds an id and three coordinates, blank separated");
  int number = 0;
  // An id below 1 the caller refuses with the block's own reason.
  if (!Converter::wholeInt(fields[0], number)) return refused(readMeshId(fields[0], "node id", number));
  if (count > 4)
    return refused("node " + std::to_string(number) + ": \"" + std::string(fields[4]) +
                   "\" follows its three coordinates; a node line holds an id and three coordinates and nothing "
                   "after them");
  double xyz[3];
  static const char* const axes[3] = {"x", "y", "z"};
  for (int k = 0; k < 3; ++k)
    if (!Converter::wholeReal(fields[k + 1], xyz[k]))
      return refused("node " + std::to_string(number) + ": its " + axes[k] + " coordinate \"" +
                     std::string(fields[k + 1]) + "\" " + Converter::wholeFault(fields[k + 1], false));
  id = number;
  x = xyz[0];
  y = xyz[1];
  z = xyz[2];
  return true;
}

bool ORMELMeshReader::readRecord(const std::vector<int>& values, std::vector<int>& ids) {
  const int count = ormelNodeCountFromType(values[1]);
  ids.clear();
  recordExtra.reset();
  for (size_t k = 3; k < values.size(); ++k) {
    if (static_cast<int>(ids.size()) < count) ids.push_back(values[k]);
    else if (!recordExtra) recordExtra = values[k];
  }
  // The counting pass of a load refuses an integer that does not fit.
  return continueRecord(
      *this, count, ids, continuationValues,
      [this](const char* line, std::vector<int>& values) {
        integersOf(line, values);
        if (keepParsed) requireFittingIntegers(false);
      },
      &recordHitEnd, &recordExtra);
}

void ORMELMeshReader::forgetParsedLines() {
  parsedNodes.clear();
  parsedRecords.clear();
  parsedIds.clear();
}

bool ORMELMeshReader::nodeLine(const char* line, int& id, double& x, double& y, double& z, std::string* fault) {
  if (!parseNodeLine(line, id, x, y, z, fault)) return false;
  if (keepParsed) parsedNodes.push_back(ParsedNode{lineCount, id, x, y, z});
  return true;
}

void ORMELMeshReader::integersOf(const char* line, std::vector<int>& values) {
  // The line just read: its length is known.
  const std::size_t length = line == getLine() ? getLineText().size() : std::strlen(line);
  integersOfLine(line, length, values, keepParsed ? &unfitInteger : nullptr, &unfitPosition);
}

bool ORMELMeshReader::counter() {
  resetFile();
  forgetParsedLines();
  return countLines();
}

bool ORMELMeshReader::countLines() {
  no_nodes = no_volumeElements = no_surfaceElements = 0;
  elementLines.clear();
  bool inNodes = false;
  bool inElements = false;
  int badNodeLine = 0;  // the first line of a GRID block that is no node line
  std::string badNodeReason;
  int badRecordLine = 0;  // the first line of a CONC block too short for a record
  std::string badRecordText;
  std::vector<int> values;
  std::vector<int> ids;
  const char* line;
  while ((line = readLine()) != nullptr) {
    if (startsWithHeader(line, nodeHeader)) {
      inNodes = true;
      inElements = false;
      continue;
    }
    if (startsWithHeader(line, elementHeader)) {
      inElements = true;
      inNodes = false;
      continue;
    }
    if (inNodes) {
      int id;
      double x, y, z;
      std::string fault;
      if (!nodeLine(line, id, x, y, z, &fault)) {
        if (isTerminatorLine(line)) {
          inNodes = false;
          continue;
        }
        // A line that is no whole node line would drop its node unnoticed
        // (or let an element name it as missing, far from the cause). A line
        // without digits is text between the nodes and is skipped. Refused
        // after the file is read: a line cut by the file's end is named as a
        // cut file instead.
        if (hasDigit(line) && badNodeLine == 0) {
          badNodeLine = lineCount;
          badNodeReason = fault;
        }
        continue;
      }
      // "-1 x y z" is a node, not the block's end: a node id below 1 would
      // otherwise close the block and drop every node after it.
      if (id < 1)
        refuseAt(lineCount, "GRID", "node " + std::to_string(id) +
                                        ": an ORMEL node id must be 1 or more (a line holding -1 alone closes the block)");
      noteNodeId(id, no_nodes == 0);
      ++no_nodes;
    } else if (inElements) {
      if (isTerminatorLine(line)) {
        inElements = false;
        continue;
      }
      if (!hasDigit(line)) continue;  // text between the records
      integersOf(line, values);
      requireFittingIntegers(true);
      if (values.size() < 3) {
        // Refused after the file is read, as a bad node line is.
        if (badRecordLine == 0) {
          badRecordLine = lineCount;
          badRecordText = trimmed(line);
        }
        continue;
      }
      if (ormelNodeCountFromType(values[1]) == 0) {
        noteDropped(values[1], lineCount);
        continue;
      }
      if (values[0] < 1) refuseAt(lineCount, "CONC", meshIdRangeReason("element id", std::to_string(values[0])));
      const bool first = no_volumeElements + no_surfaceElements == 0;
      noteElementId(values[0], first);
      const int recordLine = lineCount;
      if (!readRecord(values, ids)) {
        if (recordHitEnd) refuseCutShort("CONC");
        return false;
      }
      // A record one id short takes the next line, often the next record,
      // for its continuation: the overflow shows there, and the record that
      // is short is named with it.
      if (recordExtra && lineCount > recordLine + 1)
        refuseAt(recordLine, "CONC",
                 "element " + std::to_string(values[0]) + " (code " + std::to_string(values[1]) +
                     ") on this line has fewer node ids than its " +
                     std::to_string(ormelNodeCountFromType(values[1])) + ", or line " + std::to_string(lineCount) +
                     " more: its record runs on into line " + std::to_string(lineCount) + ", where " +
                     std::to_string(*recordExtra) + " follows its last node id");
      // Ids past the code's count would be dropped without a word.
      if (recordExtra)
        refuseAt(lineCount, "CONC",
                 "element " + std::to_string(values[0]) + " (code " + std::to_string(values[1]) +
                     ") lists more node ids than its " + std::to_string(ormelNodeCountFromType(values[1])) + ": " +
                     std::to_string(*recordExtra) + " follows the last one");
      if (isSurfaceTopology(values[1])) ++no_surfaceElements;
      else if (isVolumeTopology(values[1])) ++no_volumeElements;
      else continue;
      elementLines.emplace_back(values[0], recordLine);
      if (keepParsed) {
        int* kept = parsedIds.append(ids.size());
        std::copy(ids.begin(), ids.end(), kept);
        parsedRecords.push_back(ParsedRecord{recordLine, {values[0], values[1], values[2]}, kept});
      }
    }
  }
  // A block still open at the end of the file lost its closing -1 line and
  // whatever stood before it: the file was cut short.
  if (inNodes) refuseCutShort("GRID");
  if (inElements) refuseCutShort("CONC");
  if (badNodeLine != 0) refuseAt(badNodeLine, "GRID", badNodeReason);
  if (badRecordLine != 0)
    refuseAt(badRecordLine, "CONC",
             "\"" + badRecordText + "\" is no element record; a record begins with its element id, code and property id");
  requireDistinctElementIds();
  warnDropped("the ORMEL mesh file \"" + std::string(file != nullptr ? file->getPath() : "") + "\"", "CONC block",
              "code");
  if (no_nodes <= 0 || no_volumeElements + no_surfaceElements <= 0) return false;
  resetFile();
  return true;
}

std::unique_ptr<fem::Mesh> ORMELMeshReader::loadMesh() { return inputGeometry(); }

std::unique_ptr<fem::Mesh> ORMELMeshReader::inputGeometry() {
  // The parsed lines live for this load only, whichever way it ends.
  struct Forget {
    ORMELMeshReader& reader;
    ~Forget() {
      reader.keepParsed = false;
      reader.forgetParsedLines();
    }
  } forget{*this};
  keepParsed = true;
  const bool counted = counter();
  keepParsed = false;
  if (!counted) return nullptr;
  auto mesh = newMesh();
  nodesFilled = volumeFilled = surfaceFilled = 0;
  nodeLines.clear();
  // The counting pass read and parsed every line: the mesh is filled from
  // what it kept, in file order, without reading the file again. All nodes
  // come before any element, so that a file with several sections keeps
  // every entry and resolves against all nodes.
  fem::NodeSet* nodes = mesh->nodeSet.get();
  nodeLines.reserve(parsedNodes.size());
  parsedNodes.forEach([&](const ParsedNode& node) {
    if (nodesFilled >= no_nodes) return;
    nodes->nodes[nodesFilled++].initialize(node.id, node.x, node.y, node.z);
    nodeLines.push_back(node.line);
  });
  parsedNodes.clear();
  keepFilledNodes(*nodes);
  parsedRecords.forEach([&](const ParsedRecord& record) {
    fillElement(nodes, mesh->elementSet.get(), record.line, record.head, record.ids);
  });
  finishMesh(*mesh);
  return mesh;
}

void ORMELMeshReader::readNodes(fem::NodeSet* nodes) {
  while (nodesFilled < no_nodes && (currentLine = readLine()) != nullptr) {
    if (isTerminatorLine(currentLine)) break;
    int id;
    double x, y, z;
    if (!nodeLine(currentLine, id, x, y, z)) continue;
    nodes->nodes[nodesFilled++].initialize(id, x, y, z);  // what readNode does, read once
    nodeLines.push_back(lineCount);
  }
}

void ORMELMeshReader::readNode(fem::Node* node) {
  int id = 0;
  double x = 0, y = 0, z = 0;
  parseNodeLine(currentLine, id, x, y, z);
  node->initialize(id, x, y, z);
}

bool ORMELMeshReader::readVolumeElement(int code, fem::VolumeElement* element) {
  return assignType(findVolumeTypeByORMELCode, code, element);
}

bool ORMELMeshReader::readSurfaceElement(int code, fem::SurfaceElement* element) {
  return assignType(findSurfaceTypeByORMELCode, code, element);
}

void ORMELMeshReader::readElements(fem::NodeSet* nodes, fem::ElementSet* elements) {
  std::vector<int> values;
  std::vector<int> ids;
  while ((currentLine = readLine()) != nullptr) {
    if (isTerminatorLine(currentLine)) return;
    if (!hasDigit(currentLine)) continue;
    integersOf(currentLine, values);
    if (values.size() < 3) continue;
    const int code = values[1];
    if (ormelNodeCountFromType(code) == 0) continue;
    const int head[3] = {values[0], values[1], values[2]};
    const int recordLine = lineCount;
    if (!readRecord(values, ids)) return;
    fillElement(nodes, elements, recordLine, head, ids.data());
  }
}

void ORMELMeshReader::fillElement(fem::NodeSet* nodes, fem::ElementSet* elements, int recordLine, const int* head,
                                  int* ids) {
  const int code = head[1];
  fem::Element* element = nullptr;
  if (isSurfaceTopology(code) && surfaceFilled < elements->no_surfaceElements()) {
    fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
    if (code == 208) e->elementType = &fem::SurfaceElementType::QUAD_N8E4;
    else if (!readSurfaceElement(code, e)) return;
    ++surfaceFilled;
    element = e;
  } else if (isVolumeTopology(code) && volumeFilled < elements->no_volumeElements()) {
    fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
    if (code == 305) e->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
    else if (code == 313) e->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
    else if (code == 320) e->elementType = &fem::VolumeElementType::HEXA_N20E36;
    else if (!readVolumeElement(code, e)) return;
    ++volumeFilled;
    element = e;
  } else {
    return;  // codes 101 and 102 carry no element
  }
  element->id = head[0];
  element->materialNumber = head[2];
  element->setMaterialProperty();

  int internal[27] = {0};
  if (code == 305 || code == 313) {
    // Pyramids given by their own code list their nodes in internal order.
    for (int i = 0; i < element->elementType->no_nodes; ++i) internal[i] = ids[i];
  } else {
    if (code == 306 && checkLinearPyramidOrPrism_ORMEL(ids))
      element->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
    if (code == 315 && checkQuadraricPyramidOrPrism_ORMEL(ids))
      element->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
    const fem::ElementType* type = element->elementType;
    scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, ids, internal);
    // Surface elements of a solid are judged against the faces of its
    // volume elements; in a plane model they are the elements.
    if (isVolumeTopology(code) || elements->no_volumeElements() == 0)
      refuseCornersFirst(nodes, *element, code, recordLine, ids, internal);
  }
  const int missing = attachNodesByIndex(nodes, internal, element);
  if (missing >= 0)
    refuseAt(recordLine, "CONC",
             "element " + std::to_string(head[0]) + " (code " + std::to_string(code) + ") names node " +
                 std::to_string(internal[missing]) + ", which the GRID block does not hold");
}

// A second-order element whose list holds its corners first and its
// mid-side nodes after them would be read folded over itself and refused for
// its shape; the cause is the order, and the refusal says so.
void ORMELMeshReader::refuseCornersFirst(fem::NodeSet* nodes, const fem::Element& element, int code, int line,
                                         const int* fileIds, const int* internal) {
  const fem::ElementType& type = *element.elementType;
  const fem::ElementType* first = type.firstOrderElementType;
  if (first == nullptr || first == &type || first->no_nodes >= type.no_nodes ||
      type.no_ORMEL_nodes != type.no_nodes || type.no_nodes > 27)
    return;
  double given[27][3];
  double internalPlaces[27][3];
  for (int i = 0; i < type.no_nodes; ++i) {
    const fem::Node* byFile = nodeById(nodes, fileIds[i]);
    const fem::Node* byInternal = nodeById(nodes, internal[i]);
    if (byFile == nullptr || byInternal == nullptr) return;  // refused below, naming the node
    const fem::Node* places[2] = {byFile, byInternal};
    double(*into[2])[3] = {given, internalPlaces};
    for (int k = 0; k < 2; ++k) {
      into[k][i][0] = places[k]->x;
      into[k][i][1] = places[k]->y;
      into[k][i][2] = places[k]->z;
    }
  }
  if (midSideNodesOnTheirEdges(type, isVolumeTopology(code) ? 3 : 2, internalPlaces) ||
      !listedCornersFirst(first->no_nodes, type.no_nodes, given))
    return;
  refuseAt(line, "CONC",
           "element " + std::to_string(element.id) + " (code " + std::to_string(code) + ") lists its " +
               std::to_string(first->no_nodes) + " corners first and its mid-side nodes after them; an ORMEL record "
               "lists a second-order element's nodes in turn, corner, mid-side node, corner, ..., around each face "
               "as the code's node order gives, so read as written the element folds over itself");
}

const fem::Node* ORMELMeshReader::nodeById(fem::NodeSet* nodes, int id) const {
  const int at = nodeIndex.find(id);
  if (at >= 0 && at < nodes->no_nodes && nodes->nodes[at].id == id) return &nodes->nodes[at];
  const int found = nodes->indexOf(id);
  return found >= 0 ? &nodes->nodes[found] : nullptr;
}

std::string ORMELMeshReader::placed(int line, const std::string& block, const std::string& reason) const {
  const char* path = file != nullptr ? file->getPath() : "";
  return "ERROR: the ORMEL mesh file \"" + std::string(path) + "\", line " + std::to_string(line) +
         (block.empty() ? "" : ", " + block + " block") + ": " + reason;
}

void ORMELMeshReader::controlCharacter(std::size_t column) {
  refuseAt(lineCount, "", controlCharacterReason(line, column));
}

void ORMELMeshReader::refuseCutShort(const std::string& block) const {
  refuseAt(getLinesRead(), block,
           "the file ends inside the block, before its closing -1 line; the mesh file is cut short");
}

void ORMELMeshReader::requireFittingIntegers(bool firstLine) {
  if (unfitInteger.empty()) return;
  const char* what = "node id";
  if (firstLine && unfitPosition == 0) what = "element id";
  if (firstLine && unfitPosition == 1) what = "element code";
  if (firstLine && unfitPosition == 2) what = "property id";
  // Out of the int range an id would wrap onto another; any other text is
  // no integer, and its leading digits are not the id.
  int id = 0;
  refuseAt(lineCount, "CONC", readMeshId(unfitInteger, what, id));
}

void ORMELMeshReader::requireDistinctElementIds() {
  // Results, conditions and the written meshes name elements by id: two
  // records of one id would make one of them unreachable.
  std::vector<std::pair<int, int>> byId = std::move(elementLines);
  elementLines = std::vector<std::pair<int, int>>();
  const auto idOrder = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
  // Most files list their elements by ascending or descending id: the first
  // order is the sort's already, the second (no id twice) its reverse.
  const auto notAbove = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first <= b.first; };
  if (!std::is_sorted(byId.begin(), byId.end(), idOrder)) {
    if (std::adjacent_find(byId.begin(), byId.end(), notAbove) == byId.end())
      std::reverse(byId.begin(), byId.end());
    else
      std::stable_sort(byId.begin(), byId.end(), idOrder);
  }
  const std::pair<int, int>* repeat = nullptr;
  const std::pair<int, int>* original = nullptr;
  for (std::size_t k = 1; k < byId.size(); ++k) {
    if (byId[k].first != byId[k - 1].first) continue;
    // Of all repeats, the one met first in the file is reported.
    if (repeat == nullptr || byId[k].second < repeat->second) {
      repeat = &byId[k];
      original = &byId[k - 1];
      while (original != byId.data() && (original - 1)->first == repeat->first) --original;
    }
  }
  if (repeat == nullptr) return;
  refuseAt(repeat->second, "CONC",
           "element " + std::to_string(repeat->first) + " is given again (first on line " +
               std::to_string(original->second) + "); each element needs an id of its own");
}

}  // namespace io
