#include "formats/NASTRANMeshReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"

namespace io {

namespace {

bool startsWith(const char* line, const char* text) {
  return line != nullptr && std::strncmp(line, text, std::strlen(text)) == 0;
}

int gridCount(int kind) {
  switch (kind) {
    case 8: return 8;
    case 7: return 6;
    case 6: return 4;
    case 14: return 13;
    case 13: return 5;
    case 4: return 4;
    case 2: return 3;
    default: return 0;
  }
}

bool isVolumeKind(int kind) { return kind == 8 || kind == 7 || kind == 6 || kind == 14 || kind == 13; }
bool isSurfaceKind(int kind) { return kind == 4 || kind == 2; }

// The card word a line begins with.
std::string cardWord(const char* line) { return std::string(line, std::strcspn(line, " ,\t\r\n")); }

// A line that holds neither a field nor a card: blank, or a comment.
bool carriesNothing(const char* line) {
  const char* first = line + std::strspn(line, " \t\r\n");
  return *first == '\0' || *first == '$';
}

// Card names begin with a letter; a line that holds fields but no card name
// (a continuation marker, a blank name field, a grid id) continues the
// card before it.
bool continuesCard(const char* line) {
  if (carriesNothing(line)) return false;
  const char first = line[std::strspn(line, " \t")];
  return std::isalpha(static_cast<unsigned char>(first)) == 0;
}

}  // namespace

NASTRANMeshReader::NASTRANMeshReader(File* file) : NASTRANReader(file) {
  nodeHeader = "GRID";
  elementHeader = "";
}

int NASTRANMeshReader::IsElementHeader(const char* line) {
  if (startsWith(line, "CHEXA")) return 8;
  if (startsWith(line, "CPENTA")) return 7;
  if (startsWith(line, "CTETRA")) return 6;
  if (startsWith(line, "CPYRAM13") || startsWith(line, "CPYRA13")) return 14;
  if (startsWith(line, "CPYRAM") || startsWith(line, "CPYRA")) return 13;
  if (startsWith(line, "CQUAD4")) return 4;
  if (startsWith(line, "CQUAD8")) return 5;
  if (startsWith(line, "CTRIA3")) return 2;
  if (startsWith(line, "CTRIA6")) return 3;
  return -1;
}

bool NASTRANMeshReader::isNodeLine(const char* line) const { return startsWith(line, "GRID"); }

void NASTRANMeshReader::splitFields(const std::string& raw, std::vector<std::string>& fields,
                                    bool& blankField) {
  fields.clear();
  blankField = false;
  std::string line = raw;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Empty fields before a later one keep their place (as empty texts), so
  // that the fields after them stay where the card puts them.
  int pendingBlanks = 0;
  auto add = [&](const std::string& piece) {
    if (piece.empty()) {
      ++pendingBlanks;
      return;
    }
    if (pendingBlanks > 0) blankField = true;
    fields.insert(fields.end(), static_cast<std::size_t>(pendingBlanks), std::string());
    pendingBlanks = 0;
    fields.push_back(piece);
  };
  if (line.find(',') != std::string::npos) {
    size_t start = 0;
    for (;;) {
      const size_t comma = line.find(',', start);
      const std::string piece = line.substr(start, comma == std::string::npos ? comma : comma - start);
      const size_t first = piece.find_first_not_of(" \t");
      if (first == std::string::npos) {
        add("");
      } else {
        // Blanks inside a comma field separate tokens as well.
        size_t p = first;
        while (p < piece.size()) {
          const size_t end = piece.find_first_of(" \t", p);
          add(piece.substr(p, end == std::string::npos ? end : end - p));
          if (end == std::string::npos) break;
          p = piece.find_first_not_of(" \t", end);
          if (p == std::string::npos) break;
        }
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return;
  }
  // Blank separated. A line laid out in 8-column fields, one token per
  // field, with an empty field before a filled one gives that field empty.
  bool fixedLayout = line.size() > 8;
  std::vector<size_t> starts;
  std::vector<std::string> tokens;
  size_t p = line.find_first_not_of(" \t");
  while (p != std::string::npos) {
    const size_t end = line.find_first_of(" \t", p);
    const size_t last = (end == std::string::npos ? line.size() : end) - 1;
    if (p / 8 != last / 8) fixedLayout = false;
    if (!starts.empty() && starts.back() / 8 == p / 8) fixedLayout = false;
    starts.push_back(p);
    tokens.push_back(line.substr(p, end == std::string::npos ? end : end - p));
    p = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
  }
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (fixedLayout && k > 0)
      for (size_t cell = starts[k - 1] / 8 + 1; cell < starts[k] / 8; ++cell) add("");
    add(tokens[k]);
  }
}

// The reason travels with the refusal, so the command line, the check log and
// the module's failed record all carry it, not only the error code.
void NASTRANMeshReader::refuse(const std::string& reason) const {
  utility::refuse(utility::Error::MESH_ERROR,
                  std::string("**** NASTRAN mesh ") + file->getPath() + " is not read: " + reason + " ****");
}

void NASTRANMeshReader::readCardFields(int needed, std::vector<std::string>& fields,
                                       std::initializer_list<int> blankable) {
  cardLine = getLineCount();
  fields.clear();
  std::vector<std::string> more;
  bool blank = false;
  const char* line = currentLine;
  for (;;) {
    splitFields(line, more, blank);
    for (std::size_t k = 0; k < more.size(); ++k) {
      if (!more[k].empty()) continue;
      const int at = static_cast<int>(fields.size() + k);
      if (std::find(blankable.begin(), blankable.end(), at) == blankable.end())
        refuse("line " + std::to_string(getLineCount()) +
               " has an empty field; only free-field cards with every field given are read");
    }
    fields.insert(fields.end(), more.begin(), more.end());
    if (static_cast<int>(fields.size()) >= needed) break;
    line = readLine();
    if (line == nullptr)
      refuse("the card at line " + std::to_string(cardLine) + " ends with the file");
    currentLine = line;
  }
}

int NASTRANMeshReader::cardInt(const std::string& field) const {
  int value = 0;
  if (Converter::wholeInt(field, value)) return value;
  // Its leading digits are not the field, and a number past the int range
  // would wrap onto another.
  const std::string fault = Converter::wholeFault(field, true);
  refuse("field \"" + field + "\" of the card at line " + std::to_string(cardLine) + " " + fault +
         (fault == "is not an integer" ? " (continuation cards are not read)" : ""));
}

int NASTRANMeshReader::cardId(const std::string& field, const char* what) const {
  if (!isMeshIdText(field)) {
    if (!Converter::isIntegerText(field)) cardInt(field);  // a field that is no integer at all is told so
    refuse("line " + std::to_string(cardLine) + ": " + meshIdRangeReason(what, field));
  }
  return std::atoi(field.c_str());
}

double NASTRANMeshReader::cardReal(const std::string& field) const {
  double value = 0.0;
  if (Converter::wholeReal(field, value)) return value;
  const std::string fault = Converter::wholeFault(field, false);
  refuse("field \"" + field + "\" of the card at line " + std::to_string(cardLine) + " " +
         (fault == "is not a number" ? "is not a real number" : fault));
}

std::string NASTRANMeshReader::placed(int line, const std::string&, const std::string& reason) const {
  return std::string("**** NASTRAN mesh ") + file->getPath() + " is not read: line " + std::to_string(line) + ": " +
         reason + " ****";
}

void NASTRANMeshReader::controlCharacter(std::size_t column) {
  refuseAt(getLineCount(), "", controlCharacterReason(line, column));
}

bool NASTRANMeshReader::counter() {
  no_nodes = no_volumeElements = no_surfaceElements = 0;
  bool bulk = false;
  bulkFound = endFound = false;
  unreadCards.clear();
  const char* line;
  while ((line = readLine()) != nullptr) {
    lastLine = getLineCount();
    const std::size_t length = std::strlen(line);
    lastLineOpen = length == 0 || line[length - 1] != '\n';
    const std::size_t lead = std::strspn(line, " \t");
    lastCard = std::string(line + lead, std::strcspn(line + lead, " ,\t\r\n"));
    if (!bulk) {
      bulk = std::strncmp(line, bulkBegin, 10) == 0;
      bulkFound = bulk;
      continue;
    }
    if (std::strncmp(line, bulkEnd, 7) == 0) {
      endFound = true;
      break;
    }
    const int kind = IsElementHeader(line);
    if (kind == 5 || kind == 3) {
      CardCount& unread = unreadCards[kind == 5 ? "CQUAD8" : "CTRIA6"];
      if (unread.count++ == 0) unread.firstLine = getLineCount();
    }
    if (isVolumeKind(kind)) ++no_volumeElements;
    else if (isSurfaceKind(kind)) ++no_surfaceElements;
    else if (isNodeLine(line)) ++no_nodes;
  }
  if (no_nodes <= 0 || no_volumeElements + no_surfaceElements <= 0) return false;
  resetFile();
  return true;
}

std::string NASTRANMeshReader::missingPart() const {
  if (!bulkFound) return "it has no BEGIN BULK line";
  if (no_nodes <= 0) return "it has no GRID card after BEGIN BULK";
  return "it has no element card after BEGIN BULK";
}

std::string NASTRANMeshReader::strayLine() const {
  if (currentLine == nullptr) return "the file ends";
  std::string text = currentLine;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t first = text.find_first_not_of(" \t");
  const bool comment = first != std::string::npos && text[first] == '$';
  return "line " + std::to_string(getLineCount()) + " is " + (comment ? "the comment line " : "") + "\"" + text +
         "\"";
}

std::unique_ptr<fem::Mesh> NASTRANMeshReader::loadMesh() { return inputGeometry(); }

std::unique_ptr<fem::Mesh> NASTRANMeshReader::inputGeometry() {
  if (!counter()) refuse(missingPart());
  // A last card without its line feed (and no ENDDATA after it) was cut
  // off by the file's end: its last field may be cut short.
  if (!endFound && bulkFound && lastLineOpen && !lastCard.empty() && lastCard[0] != '$')
    refuse("line " + std::to_string(lastLine) + ": the file ends inside the " + lastCard +
           " card, in the middle of its fields; the deck is cut short");
  const std::string deck = std::string("the NASTRAN mesh ") + file->getPath();
  // Without its ENDDATA line a deck may have lost cards at its end.
  if (!endFound)
    utility::warn(deck + ", line " + std::to_string(lastLine) +
                  ": the deck ends without its ENDDATA line; it may be cut short, and only the cards up to this "
                  "line are read");
  auto mesh = newMesh();
  nodesFilled = volumeFilled = surfaceFilled = 0;
  nodeLines.clear();
  while ((currentLine = readLine()) != nullptr) {
    if (std::strncmp(currentLine, bulkEnd, 7) == 0) break;
    if (std::strncmp(currentLine, bulkBegin, 10) != 0) continue;
    currentLine = readLine();
    if (currentLine != nullptr && isNodeLine(currentLine)) readNodes(mesh->nodeSet.get());
    if (nodesFilled != no_nodes)
      refuse(std::to_string(no_nodes - nodesFilled) + " of its " + std::to_string(no_nodes) +
             " GRID cards do not stand in one run right after BEGIN BULK: " + strayLine() +
             "; the GRID cards must follow BEGIN BULK directly, with no comment or other line before or "
             "between them");
    if (currentLine != nullptr && IsElementHeader(currentLine) != -1) {
      readElements(mesh->nodeSet.get(), mesh->elementSet.get());
    } else {
      const int missing = no_volumeElements + no_surfaceElements;
      refuse(std::to_string(missing) +
             " element cards do not follow the GRID cards directly (other cards may stand "
             "between element cards only): " +
             strayLine());
    }
    break;
  }
  const int missing = no_volumeElements + no_surfaceElements - volumeFilled - surfaceFilled;
  if (missing != 0)
    refuse(std::to_string(missing) +
           " element cards do not follow the GRID cards directly (other cards may stand "
           "between element cards only)");
  warnUnreadCards(deck);
  finishMesh(*mesh);
  return mesh;
}

void NASTRANMeshReader::warnUnreadCards(const std::string& deck) const {
  for (const auto& [name, cards] : unreadCards)
    utility::warn(deck + ", line " + std::to_string(cards.firstLine) + ": " + std::to_string(cards.count) + " " +
                  name + " cards (the first on this line) are not read: the reader has no element for them");
  for (const auto& [name, cards] : cornerOnlyCards)
    utility::warn(deck + ", line " + std::to_string(cards.firstLine) + ": " + std::to_string(cards.count) + " " +
                  name + " cards (the first on this line) list grids beyond their corners: each is read as its "
                  "first-order corner element, its mid-side grids are not read, and a grid that only such "
                  "cards list is no node of the model");
}

void NASTRANMeshReader::readNodes(fem::NodeSet* nodes) {
  while (currentLine != nullptr && isNodeLine(currentLine) && nodesFilled < no_nodes) {
    readNode(&nodes->nodes[nodesFilled++]);
    nodeLines.push_back(cardLine);
    currentLine = readLine();
  }
  // A broken run is refused by the caller with its reason; its unfilled
  // entries (all id 0) are no nodes to sort.
  if (nodesFilled == no_nodes) sortFilledNodes(*nodes);
}

void NASTRANMeshReader::readNode(fem::Node* node) {
  std::vector<std::string> f;
  // CP (field 2) and CD (field 6) may be left blank: they mean 0.
  readCardFields(6, f, {2, 6});
  if (f[0] != "GRID") refuse("line " + std::to_string(cardLine) + " is not a free-field GRID card");
  const int id = cardId(f[1], "GRID id");
  // Coordinates are read in the basic system only: a GRID given in another
  // system (CP) or whose displacements are meant in one (CD) would be placed
  // or read wrongly.
  const int cp = f[2].empty() ? 0 : cardInt(f[2]);
  const int cd = f.size() > 6 && !f[6].empty() ? cardInt(f[6]) : 0;
  if (cp != 0 || cd != 0)
    refuse("line " + std::to_string(cardLine) + ": GRID " + f[1] + " gives coordinate system " +
           (cp != 0 ? "CP " + f[2] : "CD " + f[6]) +
           "; coordinate systems are not read, so CP and CD must be 0 or blank");
  // A field past CD (PS, SEID, or a second card run into this line) would
  // be dropped without a word.
  for (std::size_t k = 7; k < f.size(); ++k)
    if (!f[k].empty())
      refuse("line " + std::to_string(cardLine) + ": GRID " + f[1] + " has field " + std::to_string(k + 1) + " \"" +
             f[k] + "\" after its CD; a GRID card is read as GRID,id,cp,x,y,z[,cd] and nothing after it");
  node->initialize(id, cardReal(f[3]), cardReal(f[4]), cardReal(f[5]));
}

bool NASTRANMeshReader::readVolumeElement(int code, fem::VolumeElement* element) {
  return assignType(findVolumeTypeByFEMAPTopology, code, element);
}

bool NASTRANMeshReader::readSurfaceElement(int code, fem::SurfaceElement* element) {
  return assignType(findSurfaceTypeByFEMAPTopology, code, element);
}

void NASTRANMeshReader::readElements(fem::NodeSet* nodes, fem::ElementSet* elements) {
  std::map<int, int> lineOfId;  // element id -> line of its card
  cornerOnlyCards.clear();
  midsideGrids.clear();
  // The volume card whose further lines may list more grids, with how many
  // it has listed beyond its corners so far.
  std::string volumeCard;
  int cardLineOfVolume = 0;
  int beyondCorners = 0;
  auto endVolumeCard = [&] {
    if (beyondCorners > 0) {
      CardCount& cards = cornerOnlyCards[volumeCard];
      if (cards.count++ == 0) cards.firstLine = cardLineOfVolume;
    }
    volumeCard.clear();
    beyondCorners = 0;
  };
  // Grids past the corners; continuation markers and other text are no grids.
  auto noteBeyondCorners = [&](const std::vector<std::string>& fields, std::size_t from) {
    for (std::size_t k = from; k < fields.size(); ++k) {
      if (!isMeshIdText(fields[k])) continue;
      midsideGrids.insert(std::atoi(fields[k].c_str()));
      ++beyondCorners;
    }
  };
  for (; currentLine != nullptr; currentLine = readLine()) {
    if (std::strncmp(currentLine, bulkEnd, 7) == 0) break;
    const int kind = IsElementHeader(currentLine);
    const int count = gridCount(kind);
    if (count == 0) {
      if (continuesCard(currentLine)) {
        if (!volumeCard.empty()) {
          std::vector<std::string> more;
          bool blank = false;
          splitFields(currentLine, more, blank);
          noteBeyondCorners(more, 0);
        }
      } else if (!carriesNothing(currentLine)) {
        // An element card written where this reader does not look for one
        // (after blanks, in small letters) would be lost without a word.
        std::string word = cardWord(currentLine + std::strspn(currentLine, " \t"));
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (gridCount(IsElementHeader(word.c_str())) > 0)
          refuse("line " + std::to_string(getLineCount()) + " holds a " + word +
                 " card whose name does not stand in capitals from column 1, where the reader reads element "
                 "cards; it would be left out of the mesh");
        endVolumeCard();
      }
      continue;
    }
    endVolumeCard();
    std::vector<std::string> f;
    readCardFields(3 + count, f);
    if (isVolumeKind(kind)) {
      volumeCard = cardWord(f[0].c_str());
      cardLineOfVolume = cardLine;
      noteBeyondCorners(f, static_cast<std::size_t>(3 + count));
    }
    const int elementId = cardId(f[1], "element id");
    // Results, conditions and the written meshes name elements by id.
    const auto known = lineOfId.emplace(elementId, cardLine);
    if (!known.second)
      refuse("line " + std::to_string(cardLine) + ": element " + f[1] + " is given again (first on line " +
             std::to_string(known.first->second) + "); each element needs an id of its own");
    int grids[13] = {0};
    for (int k = 0; k < count; ++k) grids[k] = cardId(f[3 + k], "grid id");

    fem::Element* element = nullptr;
    if (isSurfaceKind(kind)) {
      if (surfaceFilled >= elements->no_surfaceElements()) continue;
      fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
      if (!readSurfaceElement(kind, e)) refuse("the element catalogue is not initialised");
      ++surfaceFilled;
      element = e;
    } else {
      if (volumeFilled >= elements->no_volumeElements()) continue;
      fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
      if (kind == 14) e->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
      else if (kind == 13) e->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      else if (!readVolumeElement(kind, e)) refuse("the element catalogue is not initialised");
      ++volumeFilled;
      element = e;
    }
    element->id = elementId;
    element->materialNumber = cardInt(f[2]);
    element->setMaterialProperty();

    int internal[13] = {0};
    if (kind == 13) {
      // CPYRAM: base G1..G4, apex G5; the internal order puts the apex first.
      const int order[5] = {4, 0, 1, 2, 3};
      for (int i = 0; i < 5; ++i) internal[i] = grids[order[i]];
    } else if (kind == 14) {
      // Then the base mid-side nodes (G6..G9 on edges 1-2, 2-3, 3-4, 4-1) and
      // the apex edges (G10..G13).
      const int order[13] = {4, 0, 1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 12};
      for (int i = 0; i < 13; ++i) internal[i] = grids[order[i]];
    } else if (kind == 7 && checkLinearPyramidOrPrism_ORMEL(grids)) {
      element->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      const fem::ElementType* type = element->elementType;
      scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, grids, internal);
    } else {
      for (int i = 0; i < count; ++i) internal[i] = grids[i];
    }
    setNodesOfElementAt(cardLine, "", nodes, internal, element, false);
  }
  endVolumeCard();
  dropMidsideGrids(nodes, elements);
}

void NASTRANMeshReader::dropMidsideGrids(fem::NodeSet* nodes, fem::ElementSet* elements) const {
  if (midsideGrids.empty() || !nodes->nodes) return;
  const int count = nodes->no_nodes;
  const fem::Node* first = nodes->nodes.get();
  std::vector<char> keep(static_cast<std::size_t>(count), 1);
  for (int i = 0; i < count; ++i) keep[i] = midsideGrids.count(first[i].id) == 0;
  auto markUsed = [&](const std::vector<fem::Node*>& used) {
    for (const fem::Node* node : used)
      if (node != nullptr) keep[static_cast<std::size_t>(node - first)] = 1;
  };
  for (const fem::VolumeElement& element : elements->volumeElements) markUsed(element.nodes);
  for (const fem::SurfaceElement& element : elements->surfaceElements) markUsed(element.nodes);
  int kept = 0;
  for (int i = 0; i < count; ++i) kept += keep[i];
  if (kept == count) return;
  // The kept nodes in their sorted order, and every element pointed at them.
  auto array = std::make_unique<fem::Node[]>(static_cast<std::size_t>(kept));
  std::vector<fem::Node*> moved(static_cast<std::size_t>(count), nullptr);
  for (int i = 0, k = 0; i < count; ++i) {
    if (!keep[i]) continue;
    array[k] = std::move(nodes->nodes[i]);
    moved[i] = &array[k++];
  }
  auto repoint = [&](std::vector<fem::Node*>& used) {
    for (fem::Node*& node : used)
      if (node != nullptr) node = moved[static_cast<std::size_t>(node - first)];
  };
  for (fem::VolumeElement& element : elements->volumeElements) repoint(element.nodes);
  for (fem::SurfaceElement& element : elements->surfaceElements) repoint(element.nodes);
  nodes->nodes = std::move(array);
  nodes->no_nodes = kept;
}

}  // namespace io
