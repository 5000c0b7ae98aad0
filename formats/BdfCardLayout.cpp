/*
 * Matches name fields against one static table of cards and reads element cards by the row they
 * match. That row doubles as the card's layout: it says how many grid fields follow the two ids,
 * how many of them must be filled and what may stand after them. readBdfElementCard reads the ids
 * first and goes on to the grids only when both are good, because the grid messages carry the
 * element id. The element readers return an empty string for success and otherwise a message that
 * names the card.
 */
#include "formats/BdfCardLayout.h"

#include <cctype>

#include "core/io/Converter.h"
#include "formats/BdfTokenizer.h"
#include "formats/MeshReader.h"

namespace io {

namespace {

// Cards of the format whose names begin with the name of a card the readers
// take: read as what they are, not as that card.
const char* const kLongerCards[] = {"GRIDB", "GRIDF", "GRIDG", "GRIDS", "MAT10", "MAT11"};

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// compare stops at the end of a shorter text, so a text shorter than the prefix, the empty one
// included, does not match.
bool beginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool BdfCard::isVolume() const {
  return kind == BdfCardKind::CTETRA || kind == BdfCardKind::CPENTA || kind == BdfCardKind::CHEXA ||
         kind == BdfCardKind::CPYRAM || kind == BdfCardKind::CPYRAM13;
}

// Built at the first call and kept until the program ends, so the row pointers that
// readBdfCardName and bdfElementLayout hand out stay valid.
const std::vector<BdfCard>& bdfCardTable() {
  using K = BdfCardKind;
  // name, kind, mesh route, import route, corners, grids, required grids, fields after the grids
  static const std::vector<BdfCard> table = {
      {"CTETRA", K::CTETRA, true, true, 4, 10, 4, {}},
      {"CPENTA", K::CPENTA, true, true, 6, 15, 6, {}},
      {"CHEXA", K::CHEXA, true, true, 8, 20, 8, {}},
      {"CPYRAM13", K::CPYRAM13, true, true, 5, 13, 13, {}},
      {"CPYRA13", K::CPYRAM13, true, true, 5, 13, 13, {}},
      {"CPYRAM", K::CPYRAM, true, true, 5, 13, 5, {}},
      {"CPYRA", K::CPYRAM, true, true, 5, 13, 5, {}},
      {"CTRIA3", K::CTRIA3, true, false, 3, 3, 3, {"THETA", "ZOFFS", "", "", "", "TFLAG", "T1", "T2", "T3"}},
      {"CQUAD4", K::CQUAD4, true, false, 4, 4, 4, {"THETA", "ZOFFS", "", "TFLAG", "T1", "T2", "T3", "T4"}},
      {"CTRIA6", K::CTRIA6, true, false, 3, 6, 3, {"THETA", "ZOFFS", "T1", "T2", "T3", "TFLAG"}},
      {"CQUAD8", K::CQUAD8, true, false, 4, 8, 4, {"T1", "T2", "T3", "T4", "THETA", "ZOFFS", "TFLAG"}},
      {"PSOLID", K::PSOLID, false, true, 0, 0, 0, {}},
      {"BEGIN BULK", K::BEGIN_BULK, true, true, 0, 0, 0, {}},
      {"ENDDATA", K::ENDDATA, true, true, 0, 0, 0, {}},
      {"GRID", K::GRID, true, true, 0, 0, 0, {}},
      {"QVOL", K::QVOL, false, true, 0, 0, 0, {}},
      {"MAT1", K::MAT1, false, true, 0, 0, 0, {}},
      {"MAT4", K::MAT4, false, true, 0, 0, 0, {}},
      {"MAT5", K::MAT5, false, true, 0, 0, 0, {}},
  };
  return table;
}

BdfCardName readBdfCardName(const std::string& nameField) {
  BdfCardName read;
  read.written = upper(trim(nameField));
  if (!read.written.empty() && read.written.back() == '*') read.written.pop_back();
  // Only the exact name is turned away: MAT10 leaves with a null card, where the prefix search
  // below would have made it MAT1. MAT101 is not in the list and does go on to match MAT1.
  for (const char* longer : kLongerCards)
    if (read.written == longer) return read;
  for (const BdfCard& card : bdfCardTable())
    if (beginsWith(read.written, card.name)) {
      read.card = &card;
      break;
    }
  return read;
}

std::string bdfCardName(const std::string& nameField, const std::vector<std::string>& known) {
  std::string name = upper(trim(nameField));
  if (!name.empty() && name.back() == '*') name.pop_back();
  for (const char* longer : kLongerCards)
    if (name == longer) return name;
  // The first match wins in the caller's order, so a name that begins another has to stand after
  // it: with CPYRA listed before CPYRAM, the field CPYRAM would come back as CPYRA.
  for (const std::string& card : known)
    if (beginsWith(name, card)) return card;
  return name;
}

// Compares the whole name, so a lengthened one such as CHEXA20 has to be reduced to CHEXA first.
// Cards without grids, such as PSOLID, give null even though they are in the table.
const BdfElementLayout* bdfElementLayout(const std::string& cardName) {
  for (const BdfCard& card : bdfCardTable())
    if (card.name == cardName && card.isElement()) return &card;
  return nullptr;
}

std::string readBdfElementCard(const std::vector<std::string>& fields, const BdfElementLayout& layout, int& id,
                               int& propertyId, std::vector<int>& grids, bool& secondOrder) {
  const std::string fault = readBdfElementIds(fields, layout, id, propertyId);
  return fault.empty() ? readBdfElementGrids(fields, layout, id, grids, secondOrder) : fault;
}

std::string readBdfElementIds(const std::vector<std::string>& fields, const BdfElementLayout& layout, int& id,
                              int& propertyId) {
  // A card too short to hold the field passes empty text on, so a missing id and a blank one take
  // the same path.
  const std::string eid = fields.size() > 1 ? fields[1] : std::string();
  std::string fault = readMeshId(eid, "element id", id);
  if (!fault.empty()) return layout.name + ": " + fault;
  fault = readMeshId(fields.size() > 2 ? fields[2] : std::string(), "property id", propertyId);
  if (!fault.empty()) return layout.name + " " + std::to_string(id) + ": " + fault;
  return "";
}

std::string readBdfElementGrids(const std::vector<std::string>& fields, const BdfElementLayout& layout, int id,
                                std::vector<int>& grids, bool& secondOrder) {
  const std::string card = layout.name + " " + std::to_string(id) + ": ";
  std::string fault;
  // Clears what an earlier card left in the list and sets the 0 that stands for a blank mid-side
  // grid.
  grids.assign(static_cast<std::size_t>(layout.grids), 0);
  secondOrder = false;
  const std::size_t first = 3;
  for (int k = 0; k < layout.grids; ++k) {
    const std::size_t at = first + static_cast<std::size_t>(k);
    // With CTETRA (10 grids, 4 required), fields[3] to fields[6] must hold ids, while fields[7] to
    // fields[12] may be blank or missing.
    const std::string text = at < fields.size() ? trim(fields[at]) : std::string();
    // Mid-side grids may stand blank; corners may not.
    if (text.empty() && k >= layout.required) continue;
    fault = readMeshId(text, "field G" + std::to_string(k + 1), grids[static_cast<std::size_t>(k)]);
    if (!fault.empty()) return card + fault;
    // Tested against the corners, not the required count: CPYRAM13 requires all 13 grids, yet
    // those from the sixth on are still mid-side grids.
    if (k >= layout.corners) secondOrder = true;
  }
  // Index of the first field past the grids: 3 + 3 = 6 for CTRIA3, where THETA stands.
  const std::size_t afterStart = first + static_cast<std::size_t>(layout.grids);
  for (std::size_t at = afterStart; at < fields.size(); ++at) {
    const std::string text = trim(fields[at]);
    if (text.empty()) continue;
    const std::size_t k = at - afterStart;
    // CTRIA3 names nine fields after its grids, fields[6] to fields[14]. Text in fields[15] gives
    // k = 9 and is refused as field 16, past T3.
    if (k >= layout.after.size()) {
      const std::string last = layout.after.empty() ? "G" + std::to_string(layout.grids) : layout.after.back();
      return card + "field " + std::to_string(at + 1) + " \"" + text + "\" stands past the card's last field, " +
             last;
    }
    if (layout.after[k].empty())
      return card + "field " + std::to_string(at + 1) + " \"" + text + "\" stands where the card's layout has a "
             "blank field";
    // The number is only checked for being one; it is not handed to the caller.
    double value = 0.0;
    if (!Converter::wholeReal(text, value))
      return card + Converter::fieldFault("the field " + layout.after[k], text, false);
  }
  return "";
}

}  // namespace io
