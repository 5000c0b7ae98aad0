#include "formats/ORMELMeshReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace io {

namespace {

// The blanks of the C locale, which strtol and sscanf skip.
bool isBlank(char c) {
  // '\t' '\n' '\v' '\f' '\r' are 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// strtol(p, &end, 10), written out: a mesh has millions of numbers and the
// library call's locale handling dominates. Same value (clamped on
// overflow), same end (p when there are no digits).
long decimalLong(const char* p, const char** end) {
  const char* s = p;
  while (isBlank(*s)) ++s;
  const bool negative = *s == '-';
  if (*s == '+' || *s == '-') ++s;
  if (*s < '0' || *s > '9') {
    *end = p;
    return 0;
  }
  const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1UL : LONG_MAX;
  // magnitude * 10 + digit > limit, without a division per digit.
  const unsigned long tenth = limit / 10;
  const unsigned long lastDigit = limit % 10;
  unsigned long magnitude = 0;
  bool overflow = false;
  for (; *s >= '0' && *s <= '9'; ++s) {
    const unsigned long digit = static_cast<unsigned long>(*s - '0');
    if (overflow) continue;
    if (magnitude > tenth || (magnitude == tenth && digit > lastDigit)) overflow = true;
    else magnitude = magnitude * 10 + digit;
  }
  *end = s;
  if (overflow) return negative ? LONG_MIN : LONG_MAX;
  return negative ? static_cast<long>(0UL - magnitude) : static_cast<long>(magnitude);
}

// The next blank-separated number of a node line, read the way sscanf reads
// it, for the plain form only: optional '-', decimal digits (a point and an
// exponent for a double), then a blank or the line's end. There
// std::from_chars gives sscanf's value exactly (both round correctly).
// Anything else (a '+', inf, nan, hex, overflow, text glued to the number)
// returns false and the caller leaves the line to sscanf itself.
template <class Number>
bool plainNumber(const char*& p, Number& value) {
  while (isBlank(*p)) ++p;
  const char* first = p;
  const char* last = p;
  while (*last != '\0' && !isBlank(*last)) ++last;
  const char* digits = *first == '-' ? first + 1 : first;
  if (!(*digits >= '0' && *digits <= '9') && *digits != '.') return false;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last) return false;
  p = last;
  return true;
}

}  // namespace

ORMELMeshReader::ORMELMeshReader(File* file) : FreeFormattedReader(file) {
  nodeHeader = "GRID";
  elementHeader = "CONC";
}

bool ORMELMeshReader::isTerminatorLine(const char* line) {
  if (line == nullptr) return false;
  const char* end = nullptr;
  const long value = decimalLong(line, &end);
  return end != line && value == -1;
}

void ORMELMeshReader::parseIntegersFromLine(const char* line, std::vector<int>& values, std::string* unfit,
                                            int* unfitAt) {
  values.clear();
  if (unfit != nullptr) unfit->clear();
  if (line == nullptr) return;
  const char* p = line;
  while (*p != '\0') {
    const char* end = nullptr;
    const long value = decimalLong(p, &end);
    if (end != p) {
      if ((value > INT_MAX || value < INT_MIN) && unfit != nullptr && unfit->empty()) {
        const char* digits = p;
        while (isBlank(*digits)) ++digits;
        unfit->assign(digits, static_cast<std::size_t>(end - digits));
        if (unfitAt != nullptr) *unfitAt = static_cast<int>(values.size());
      }
      values.push_back(static_cast<int>(value));
      p = end;
    } else {
      ++p;
    }
  }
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
template <class Integers>
bool continueRecord(FreeFormattedReader& reader, int count, std::vector<int>& ids,
                    std::vector<int>& values, Integers integersOf, bool* hitEnd = nullptr) {
  while (static_cast<int>(ids.size()) < count) {
    const char* line = reader.readLine();
    if (hitEnd != nullptr) *hitEnd = line == nullptr;
    if (line == nullptr || ORMELMeshReader::isTerminatorLine(line)) return false;
    integersOf(line, values);
    for (int v : values) {
      if (static_cast<int>(ids.size()) >= count) break;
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

bool ORMELMeshReader::parseNodeLine(const char* line, int& id, double& x, double& y, double& z) {
  if (line == nullptr) return false;
  const char* p = line;
  int i;
  double a, b, c;
  if (plainNumber(p, i) && plainNumber(p, a) && plainNumber(p, b) && plainNumber(p, c)) {
    id = i;
    x = a;
    y = b;
    z = c;
    return true;
  }
  return std::sscanf(line, "%d %lf %lf %lf", &id, &x, &y, &z) == 4;
}

bool ORMELMeshReader::readRecord(const std::vector<int>& values, std::vector<int>& ids) {
  const int count = ormelNodeCountFromType(values[1]);
  ids.clear();
  for (size_t k = 3; k < values.size() && static_cast<int>(ids.size()) < count; ++k)
    ids.push_back(values[k]);
  // The line's integers kept (counting pass) or taken (filling passes).
  return continueRecord(
      *this, count, ids, continuationValues,
      [this](const char* line, std::vector<int>& values) {
        integersOf(line, values);
        if (keepParsed) requireFittingIntegers(false);
      },
      &recordHitEnd);
}

void ORMELMeshReader::forgetParsedLines() {
  parsedNodes = std::vector<ParsedNode>();
  parsedLines = std::vector<ParsedIntegers>();
  parsedIntegers = std::vector<int>();
  nodeCursor = lineCursor = 0;
}

bool ORMELMeshReader::nodeLine(const char* line, int& id, double& x, double& y, double& z) {
  const int number = lineCount;
  if (!keepParsed) {
    while (nodeCursor < parsedNodes.size() && parsedNodes[nodeCursor].line < number) ++nodeCursor;
    if (nodeCursor < parsedNodes.size() && parsedNodes[nodeCursor].line == number) {
      const ParsedNode& kept = parsedNodes[nodeCursor];
      id = kept.id;
      x = kept.x;
      y = kept.y;
      z = kept.z;
      return true;
    }
  }
  if (!parseNodeLine(line, id, x, y, z)) return false;
  if (keepParsed) parsedNodes.push_back(ParsedNode{number, id, x, y, z});
  return true;
}

void ORMELMeshReader::integersOf(const char* line, std::vector<int>& values) {
  const int number = lineCount;
  if (!keepParsed) {
    while (lineCursor < parsedLines.size() && parsedLines[lineCursor].line < number) ++lineCursor;
    if (lineCursor < parsedLines.size() && parsedLines[lineCursor].line == number) {
      const ParsedIntegers& kept = parsedLines[lineCursor];
      values.assign(parsedIntegers.begin() + kept.first, parsedIntegers.begin() + kept.first + kept.count);
      return;
    }
  }
  parseIntegersFromLine(line, values, keepParsed ? &unfitInteger : nullptr, &unfitPosition);
  if (!keepParsed) return;
  parsedLines.push_back(ParsedIntegers{number, static_cast<int>(parsedIntegers.size()),
                                       static_cast<int>(values.size())});
  parsedIntegers.insert(parsedIntegers.end(), values.begin(), values.end());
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
  std::string badNodeText;
  std::vector<int> values;
  std::vector<int> ids;
  const char* line;
  while ((line = readLine()) != nullptr) {
    if (std::strncmp(line, nodeHeader, 4) == 0) {
      inNodes = true;
      inElements = false;
      continue;
    }
    if (std::strncmp(line, elementHeader, 4) == 0) {
      inElements = true;
      inNodes = false;
      continue;
    }
    if (inNodes) {
      int id;
      double x, y, z;
      const bool isNode = nodeLine(line, id, x, y, z);
      if (isNode) {
        const char* first = line;
        while (isBlank(*first)) ++first;
        const char* last = first;
        while (*last != '\0' && !isBlank(*last)) ++last;
        const std::string written(first, static_cast<std::size_t>(last - first));
        // "-1 x y z" is a node, not the block's end: a node id below 1 would
        // otherwise close the block and drop every node after it.
        if (id < 1 && written == std::to_string(id))
          refuseAt(lineCount, "GRID", "node " + std::to_string(id) +
                                          ": an ORMEL node id must be 1 or more (a line holding -1 alone closes the block)");
        // An id past the int range would wrap onto another node's id.
        if (!isMeshIdText(written)) refuseAt(lineCount, "GRID", meshIdRangeReason("node id", written));
      }
      if (!isNode) {
        if (isTerminatorLine(line)) {
          inNodes = false;
          continue;
        }
        // A line that is no whole node line would drop its node unnoticed
        // (or let an element name it as missing, far from the cause).
        const char* text = line;
        while (isBlank(*text)) ++text;
        std::string written(text);
        while (!written.empty() && isBlank(written.back())) written.pop_back();
        // A line without digits is text between the nodes and is skipped.
        // Refused after the file is read: a line cut by the file's end is
        // named as a cut file instead.
        if (written.find_first_of("0123456789") != std::string::npos && badNodeLine == 0) {
          badNodeLine = lineCount;
          badNodeText = written;
        }
        continue;
      }
      noteNodeId(id, no_nodes == 0);
      ++no_nodes;
    } else if (inElements) {
      if (isTerminatorLine(line)) {
        inElements = false;
        continue;
      }
      integersOf(line, values);
      if (values.size() < 3) continue;
      if (ormelNodeCountFromType(values[1]) == 0) {
        noteDropped(values[1], lineCount);
        continue;
      }
      requireFittingIntegers(true);
      if (values[0] < 1) refuseAt(lineCount, "CONC", meshIdRangeReason("element id", std::to_string(values[0])));
      const bool first = no_volumeElements + no_surfaceElements == 0;
      noteElementId(values[0], first);
      const int recordLine = lineCount;
      if (!readRecord(values, ids)) {
        if (recordHitEnd) refuseCutShort("CONC");
        return false;
      }
      if (isSurfaceTopology(values[1])) ++no_surfaceElements;
      else if (isVolumeTopology(values[1])) ++no_volumeElements;
      else continue;
      elementLines.emplace_back(values[0], recordLine);
    }
  }
  // A block still open at the end of the file lost its closing -1 line and
  // whatever stood before it: the file was cut short.
  if (inNodes) refuseCutShort("GRID");
  if (inElements) refuseCutShort("CONC");
  if (badNodeLine != 0)
    refuseAt(badNodeLine, "GRID",
             "\"" + badNodeText + "\" is no node line; a node line holds an id and three coordinates, blank separated");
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
  // All node sections are read before any element, so that a file with
  // several sections keeps every entry and resolves against all nodes.
  for (int pass = 0; pass < 2; ++pass) {
    while ((currentLine = readLine()) != nullptr) {
      if (pass == 0 && std::strncmp(currentLine, nodeHeader, 4) == 0)
        readNodes(mesh->nodeSet.get());
      else if (pass == 1 && std::strncmp(currentLine, elementHeader, 4) == 0)
        readElements(mesh->nodeSet.get(), mesh->elementSet.get());
    }
    if (pass == 0) {
      keepFilledNodes(*mesh->nodeSet);
      resetFile();
    }
    nodeCursor = lineCursor = 0;
  }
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
    integersOf(currentLine, values);
    if (values.size() < 3) continue;
    const int code = values[1];
    if (ormelNodeCountFromType(code) == 0) continue;
    const int head[3] = {values[0], values[1], values[2]};
    const int recordLine = lineCount;
    if (!readRecord(values, ids)) return;

    fem::Element* element = nullptr;
    if (isSurfaceTopology(code) && surfaceFilled < elements->no_surfaceElements()) {
      fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
      if (code == 208) e->elementType = &fem::SurfaceElementType::QUAD_N8E4;
      else if (!readSurfaceElement(code, e)) continue;
      ++surfaceFilled;
      element = e;
    } else if (isVolumeTopology(code) && volumeFilled < elements->no_volumeElements()) {
      fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
      if (code == 305) e->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      else if (code == 313) e->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
      else if (code == 320) e->elementType = &fem::VolumeElementType::HEXA_N20E36;
      else if (!readVolumeElement(code, e)) continue;
      ++volumeFilled;
      element = e;
    } else {
      continue;  // codes 101 and 102 carry no element
    }
    element->id = head[0];
    element->materialNumber = head[2];
    element->setMaterialProperty();

    int internal[27] = {0};
    if (code == 305 || code == 313) {
      // Pyramids given by their own code list their nodes in internal order.
      for (int i = 0; i < element->elementType->no_nodes; ++i) internal[i] = ids[i];
    } else {
      if (code == 306 && checkLinearPyramidOrPrism_ORMEL(ids.data()))
        element->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      if (code == 315 && checkQuadraricPyramidOrPrism_ORMEL(ids.data()))
        element->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
      const fem::ElementType* type = element->elementType;
      scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, ids.data(),
                        internal);
    }
    for (int i = 0; i < element->elementType->no_nodes; ++i) {
      const int at = nodeIndex.find(internal[i]);
      if (at >= 0 && at < nodes->no_nodes && nodes->nodes[at].id == internal[i]) continue;
      if (nodes->indexOf(internal[i]) >= 0) continue;
      refuseAt(recordLine, "CONC",
               "element " + std::to_string(head[0]) + " (code " + std::to_string(code) + ") names node " +
                   std::to_string(internal[i]) + ", which the GRID block does not hold");
    }
    setNodesOfElement(nodes, nodeIndex, internal, element);
  }
}

void ORMELMeshReader::refuseAt(int line, const char* block, const std::string& reason) const {
  const char* path = file != nullptr ? file->getPath() : "";
  utility::refuse(utility::Error::MESH_ERROR, "ERROR: the ORMEL mesh file \"" + std::string(path) + "\", line " +
                                                  std::to_string(line) + ", " + block + " block: " + reason);
}

void ORMELMeshReader::refuseCutShort(const char* block) const {
  refuseAt(getLinesRead(), block,
           "the file ends inside the block, before its closing -1 line; the mesh file is cut short");
}

void ORMELMeshReader::requireFittingIntegers(bool firstLine) {
  if (unfitInteger.empty()) return;
  const char* what = "node id";
  if (firstLine && unfitPosition == 0) what = "element id";
  if (firstLine && unfitPosition == 1) what = "element code";
  if (firstLine && unfitPosition == 2) what = "property id";
  refuseAt(lineCount, "CONC", meshIdRangeReason(what, unfitInteger));
}

void ORMELMeshReader::requireDistinctElementIds() {
  // Results, conditions and the written meshes name elements by id: two
  // records of one id would make one of them unreachable.
  std::vector<std::pair<int, int>> byId = std::move(elementLines);
  elementLines = std::vector<std::pair<int, int>>();
  std::stable_sort(byId.begin(), byId.end(),
                   [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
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
