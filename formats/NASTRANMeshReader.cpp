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
#include "formats/BdfCardLayout.h"
#include "formats/BdfCardLines.h"
#include "formats/BdfTokenizer.h"

namespace io {

namespace {

// The card a line of the given fields begins, by its name field; none for
// a line that begins none (blank, a comment, a continuation).
BdfCardName cardOfFields(const std::vector<std::string>& fields) {
  if (bdfLineRole(fields) != BdfLineRole::CARD) return BdfCardName();
  return readBdfCardName(fields.front());
}

// An element card this route reads, by its name.
const BdfCard* meshElementCard(const std::string& name) {
  const BdfCard* card = bdfElementLayout(name);
  return card != nullptr && card->meshRoute ? card : nullptr;
}

// The FEMAP topology of the first-order element a card is read as: the
// catalogue finds the element type by it.
int cornerTopologyOf(BdfCardKind kind) {
  switch (kind) {
    case BdfCardKind::CHEXA: return 8;
    case BdfCardKind::CPENTA: return 7;
    case BdfCardKind::CTETRA: return 6;
    case BdfCardKind::CQUAD4:
    case BdfCardKind::CQUAD8: return 4;
    case BdfCardKind::CTRIA3:
    case BdfCardKind::CTRIA6: return 2;
    default: return -1;
  }
}

// "1 CTETR card (on this line) is", "3 CTETR cards (the first on this line) are".
std::string cardsOnLine(int count, const std::string& name) {
  return count == 1 ? "1 " + name + " card (on this line) is"
                    : std::to_string(count) + " " + name + " cards (the first on this line) are";
}

}  // namespace

NASTRANMeshReader::NASTRANMeshReader(File* file) : NASTRANReader(file) {
  nodeHeader = "GRID";
  elementHeader = "";
}

BdfCardKind NASTRANMeshReader::IsElementHeader(const char* line) {
  if (line == nullptr) return BdfCardKind::NONE;
  const BdfCardName name = cardOfFields(tokenizeBdfLine(line));
  return meshElementCard(name.name()) != nullptr ? name.kind() : BdfCardKind::NONE;
}

const std::string& NASTRANMeshReader::currentCard() const {
  static const std::string none;
  return lineNumber >= 1 && static_cast<std::size_t>(lineNumber) <= cards.size()
             ? cards[static_cast<std::size_t>(lineNumber - 1)]
             : none;
}

const char* NASTRANMeshReader::nextLine() {
  if (at >= lines.size()) return nullptr;
  lineNumber = static_cast<int>(at) + 1;
  currentLine = lines[at++].c_str();
  return currentLine;
}

void NASTRANMeshReader::readCard(std::vector<std::string>& fields) {
  cardLine = lineNumber;
  // The card's lines, grouped by the roles the counting pass gave them (as
  // groupBdfCard groups them), and each split once more for its fields.
  std::vector<std::string> cardLines(1, lines[static_cast<std::size_t>(lineNumber - 1)]);
  at = static_cast<std::size_t>(lineNumber - 1);
  for (std::size_t next = at + 1; next < lines.size() && roles[next] != BdfLineRole::CARD; ++next) {
    if (roles[next] == BdfLineRole::NOTHING) continue;
    cardLines.push_back(lines[next]);
    at = next;
  }
  nextLine();
  bool announcesMore = false;
  fields = tokenizeBdfCard(cardLines, announcesMore);
  // A card whose last line announces a line that does not come is cut short.
  if (announcesMore) {
    std::size_t next = at;
    while (next < lines.size() && roles[next] == BdfLineRole::NOTHING) ++next;
    if (next >= lines.size() || isBdfDeckEnd(lines[next]))
      refuse("line " + std::to_string(lineNumber) + ": the " + cards[static_cast<std::size_t>(cardLine - 1)] +
             " card (begun on line " + std::to_string(cardLine) +
             ") announces a continuation line that does not come; the deck is cut short");
  }
}

// The reason travels with the refusal, so the command line, the check log and
// the module's failed record all carry it, not only the error code.
void NASTRANMeshReader::refuse(const std::string& reason) const {
  utility::refuse(utility::Error::MESH_ERROR,
                  std::string("**** NASTRAN mesh ") + file->getPath() + " is not read: " + reason + " ****");
}

int NASTRANMeshReader::cardInt(const std::string& field) const {
  int value = 0;
  if (Converter::wholeInt(field, value)) return value;
  // Its leading digits are not the field, and a number past the int range
  // would wrap onto another.
  const std::string fault = Converter::wholeFault(field, true);
  refuse("field \"" + field + "\" of the card at line " + std::to_string(cardLine) + " " + fault);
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
  lines.clear();
  roles.clear();
  cards.clear();
  unreadCards.clear();
  lengthenedCards.clear();
  readCards.clear();
  at = 0;
  const char* line;
  while ((line = readLine()) != nullptr) {
    lastLine = getLineCount();
    const std::size_t length = std::strlen(line);
    lastLineOpen = length == 0 || line[length - 1] != '\n';
    std::string text = getLineText();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
    roles.push_back(BdfLineRole::NOTHING);
    cards.emplace_back();
    const std::size_t lead = std::strspn(line, " \t");
    lastCard = std::string(line + lead, std::strcspn(line + lead, " ,\t\r\n"));
    if (!bulk) {
      bulk = isBdfBulkBegin(text);
      bulkFound = bulk;
      continue;
    }
    if (isBdfDeckEnd(text)) {
      roles.back() = BdfLineRole::CARD;  // it ends any card before it
      endFound = true;
      break;
    }
    const std::vector<std::string> fields = tokenizeBdfLine(text);
    roles.back() = bdfLineRole(fields);
    const BdfCardName name = cardOfFields(fields);
    if (roles.back() != BdfLineRole::CARD) continue;
    cards.back() = name.name();
    // Every card is read or named in a warning: one per name as written,
    // with its count and first line.
    const bool read = name.card != nullptr && name.card->meshRoute;
    std::map<std::string, NamedCards>& named = !read ? unreadCards : name.lengthened() ? lengthenedCards : readCards;
    NamedCards& seen = named[name.written];
    if (seen.count++ == 0) {
      seen.firstLine = lastLine;
      seen.card = name.name();
      seen.known = name.card != nullptr;
    }
    if (!read) continue;
    if (name.card->isVolume()) ++no_volumeElements;
    else if (name.card->isSurface()) ++no_surfaceElements;
    else if (name.kind() == BdfCardKind::GRID) ++no_nodes;
  }
  return no_nodes > 0 && no_volumeElements + no_surfaceElements > 0;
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
  return "line " + std::to_string(lineNumber) + " is " + (comment ? "the comment line " : "") + "\"" + text +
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
  at = 0;
  while (nextLine() != nullptr) {
    if (isBdfDeckEnd(currentLine)) break;
    if (!isBdfBulkBegin(currentLine)) continue;
    if (nextLine() == nullptr) currentLine = nullptr;
    if (currentLine != nullptr && currentCard() == "GRID") readNodes(mesh->nodeSet.get());
    if (nodesFilled != no_nodes)
      refuse(std::to_string(no_nodes - nodesFilled) + " of its " + std::to_string(no_nodes) +
             " GRID cards do not stand in one run right after BEGIN BULK: " + strayLine() +
             "; the GRID cards must follow BEGIN BULK directly, with no comment or other line before or "
             "between them");
    if (currentLine != nullptr && meshElementCard(currentCard()) != nullptr) {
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
  warnNamedCards(deck);
  warnCornerOnlyCards(deck);
  finishMesh(*mesh);
  return mesh;
}

void NASTRANMeshReader::warnNamedCards(const std::string& deck) const {
  for (const auto& [written, cards] : unreadCards)
    utility::warn(deck + ", line " + std::to_string(cards.firstLine) + ": " + cardsOnLine(cards.count, written) +
                  (cards.known ? " not read: this route reads the mesh alone (GRID and element cards); "
                                 "properties, materials and loads come from the input document, or from the "
                                 "bulk-data import (\"mesh\")"
                               : " not read: no card this route reads has that name (it reads GRID, CTETRA, "
                                 "CPENTA, CHEXA, CPYRAM, CPYRAM13, CTRIA3, CTRIA6, CQUAD4 and CQUAD8)"));
  for (const auto& [written, cards] : lengthenedCards)
    utility::warn(deck + ", line " + std::to_string(cards.firstLine) + ": " + cardsOnLine(cards.count, written) +
                  " read as " + cards.card + ", the card " + (cards.count == 1 ? "its" : "their") +
                  " name begins with");
}

void NASTRANMeshReader::warnCornerOnlyCards(const std::string& deck) const {
  for (const auto& [name, cards] : cornerOnlyCards) {
    const bool pyramid13 = meshElementCard(name) != nullptr && meshElementCard(name)->kind == BdfCardKind::CPYRAM13;
    utility::warn(deck + ", line " + std::to_string(cards.firstLine) + ": " + std::to_string(cards.count) + " " +
                  name + " cards (the first on this line) " +
                  (pyramid13 ? "are read as their 5-node corner pyramids, as the deck's other cards that list "
                               "mid-side grids are read by their corners (a mesh is read at one order): "
                             : "list grids beyond their corners: each is read as its first-order corner element, ") +
                  "its mid-side grids are not read, and a grid that only such cards list is no node of the model");
  }
}

void NASTRANMeshReader::readNodes(fem::NodeSet* nodes) {
  while (currentLine != nullptr && currentCard() == "GRID" && nodesFilled < no_nodes) {
    readNode(&nodes->nodes[nodesFilled++]);
    nodeLines.push_back(cardLine);
    if (nextLine() == nullptr) currentLine = nullptr;
  }
  // A broken run is refused by the caller with its reason; its unfilled
  // entries (all id 0) are no nodes to sort.
  if (nodesFilled == no_nodes) sortFilledNodes(*nodes);
}

void NASTRANMeshReader::readNode(fem::Node* node) {
  // GRID, ID, CP, X1, X2, X3, CD, PS, SEID: each field at its place.
  std::vector<std::string> f;
  readCard(f);
  f.resize(std::max<std::size_t>(f.size(), 7));
  const std::string where = "line " + std::to_string(cardLine) + ": ";
  int id = 0;
  const std::string fault = readMeshId(f[1], "GRID id", id);
  if (!fault.empty()) refuse(where + fault);
  // Coordinates are read in the basic system only: a GRID given in another
  // system (CP) or whose displacements are meant in one (CD) would be placed
  // or read wrongly. A blank CP or CD is the basic system.
  const int cp = f[2].empty() ? 0 : cardInt(f[2]);
  const int cd = !f[6].empty() ? cardInt(f[6]) : 0;
  if (cp != 0 || cd != 0)
    refuse(where + "GRID " + f[1] + " gives coordinate system " + (cp != 0 ? "CP " + f[2] : "CD " + f[6]) +
           "; coordinate systems are not read, so CP and CD must be 0 or blank");
  // A field past CD (PS, SEID, or a second card run into this one) would be
  // dropped without a word.
  for (std::size_t k = 7; k < f.size(); ++k)
    if (!f[k].empty())
      refuse(where + "GRID " + f[1] + " has field " + std::to_string(k + 1) + " \"" + f[k] +
             "\" after its CD; a GRID card is read as GRID,id,cp,x,y,z[,cd] and nothing after it");
  static const char* const axes[3] = {"X1", "X2", "X3"};
  double xyz[3];
  for (int k = 0; k < 3; ++k) {
    if (f[3 + k].empty()) refuse(where + "GRID " + f[1] + ", the field " + axes[k] + " is blank");
    xyz[k] = cardReal(f[3 + k]);
  }
  node->initialize(id, xyz[0], xyz[1], xyz[2]);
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
  // 13-node pyramids, read whole while no other card is read by its corners.
  struct WholePyramid {
    fem::VolumeElement* element;
    std::string name;
    int line;
    std::vector<int> midside;
  };
  std::vector<WholePyramid> wholePyramids;
  for (; currentLine != nullptr; currentLine = nextLine()) {
    if (isBdfDeckEnd(currentLine)) break;
    const std::string name = currentCard();
    if (name.empty()) continue;  // blank or a comment: continuation lines go with their card
    std::vector<std::string> f;
    readCard(f);
    const BdfCard* layout = meshElementCard(name);
    if (layout == nullptr) continue;  // another card: passed over whole (warned by name)
    const BdfCardKind kind = layout->kind;
    int elementId = 0;
    int propertyId = 0;
    std::vector<int> grids;
    bool secondOrder = false;
    const std::string fault = readBdfElementCard(f, *layout, elementId, propertyId, grids, secondOrder);
    if (!fault.empty()) refuse("line " + std::to_string(cardLine) + ": " + fault);
    // The mid-side grids of a card read as its corner element: no nodes of
    // the model unless an element uses them.
    if (secondOrder && kind != BdfCardKind::CPYRAM13) {
      for (std::size_t k = static_cast<std::size_t>(layout->corners); k < grids.size(); ++k)
        if (grids[k] != 0) midsideGrids.insert(grids[k]);
      CardCount& cards = cornerOnlyCards[name];
      if (cards.count++ == 0) cards.firstLine = cardLine;
    }
    // Results, conditions and the written meshes name elements by id.
    const auto known = lineOfId.emplace(elementId, cardLine);
    if (!known.second)
      refuse("line " + std::to_string(cardLine) + ": element " + std::to_string(elementId) +
             " is given again (first on line " + std::to_string(known.first->second) +
             "); each element needs an id of its own");

    fem::Element* element = nullptr;
    if (layout->isSurface()) {
      if (surfaceFilled >= elements->no_surfaceElements()) continue;
      fem::SurfaceElement* e = &elements->surfaceElements[surfaceFilled];
      // CTRIA6 and CQUAD8 as their corner faces, as the volume cards.
      if (!readSurfaceElement(cornerTopologyOf(kind), e)) refuse("the element catalogue is not initialised");
      ++surfaceFilled;
      element = e;
    } else {
      if (volumeFilled >= elements->no_volumeElements()) continue;
      fem::VolumeElement* e = &elements->volumeElements[volumeFilled];
      if (kind == BdfCardKind::CPYRAM13) {
        e->elementType = &fem::VolumeElementType::PYRAMID_N13E8;
        wholePyramids.push_back({e, name, cardLine, std::vector<int>(grids.begin() + layout->corners, grids.end())});
      } else if (kind == BdfCardKind::CPYRAM) {
        e->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      } else if (!readVolumeElement(cornerTopologyOf(kind), e)) {
        refuse("the element catalogue is not initialised");
      }
      ++volumeFilled;
      element = e;
    }
    element->id = elementId;
    element->materialNumber = propertyId;
    element->setMaterialProperty();

    int internal[13] = {0};
    if (kind == BdfCardKind::CPYRAM) {
      // CPYRAM: base G1..G4, apex G5; the internal order puts the apex first.
      const int order[5] = {4, 0, 1, 2, 3};
      for (int i = 0; i < 5; ++i) internal[i] = grids[order[i]];
    } else if (kind == BdfCardKind::CPYRAM13) {
      // Then the base mid-side nodes (G6..G9 on edges 1-2, 2-3, 3-4, 4-1) and
      // the apex edges (G10..G13).
      const int order[13] = {4, 0, 1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 12};
      for (int i = 0; i < 13; ++i) internal[i] = grids[order[i]];
    } else if (kind == BdfCardKind::CPENTA && checkLinearPyramidOrPrism_ORMEL(grids.data())) {
      element->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      const fem::ElementType* type = element->elementType;
      scatterToInternal(type->ORMEL_nodes, type->no_ORMEL_nodes, type->no_nodes, grids.data(), internal);
    } else {
      for (int i = 0; i < layout->corners; ++i) internal[i] = grids[i];
    }
    setNodesOfElementAt(cardLine, "", nodes, internal, element, false);
  }
  // A mesh is read at one order: where other cards are read by their
  // corners, the 13-node pyramids are too (their first five nodes, apex
  // first, are the corner pyramid's); their mid-side nodes would hang on
  // the faces they share with first-order elements.
  if (!cornerOnlyCards.empty()) {
    for (WholePyramid& pyramid : wholePyramids) {
      pyramid.element->elementType = &fem::VolumeElementType::PYRAMID_N5E8;
      pyramid.element->nodes.resize(5);
      for (int grid : pyramid.midside) midsideGrids.insert(grid);
      CardCount& cards = cornerOnlyCards[pyramid.name];
      if (cards.count++ == 0) cards.firstLine = pyramid.line;
    }
  }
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
