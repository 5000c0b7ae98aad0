#pragma once
// The one table of the bulk-data cards both NASTRAN routes know (the mesh
// reader and the thermal import): which card a name field names, which
// route reads it, and where each field of an element card stands. A card is read field by field at
// its place: a blank where the layout wants a value, text where it wants a
// number, or a value past the card's last field is refused naming the card
// and the field, never passed over (which would move every later field).
#include <string>
#include <vector>

namespace io {

// The cards of the table. Element cards name the element they are read as;
// CPYRAM13 (and CPYRA13) is the 13-node pyramid, CPYRAM (CPYRA) the pyramid
// that may list its mid-side grids.
enum class BdfCardKind {
  GRID,
  CTETRA,
  CPENTA,
  CHEXA,
  CPYRAM,
  CPYRAM13,
  CTRIA3,
  CTRIA6,
  CQUAD4,
  CQUAD8,
  PSOLID,
  MAT1,
  MAT4,
  MAT5,
  QVOL,
  BEGIN_BULK,
  ENDDATA,
  NONE,  // no card of the table
};

// A card of the table. Element cards: their grids G1 .. G<grids>, of which
// the first `corners` are the corners of the first-order element and the
// first `required` must be given (the rest, mid-side grids, the format
// lets stand blank); then the fields after the grids (the shells' THETA,
// ZOFFS, TFLAG, T1 ..., numbers that may be blank; an empty name is a field
// the card leaves blank). Other cards have no grids.
struct BdfCard {
  std::string name;
  BdfCardKind kind = BdfCardKind::NONE;
  bool meshRoute = false;    // read by the NASTRAN mesh reader
  bool importRoute = false;  // read by the bulk-data thermal import
  int corners = 0;
  int grids = 0;
  int required = 0;
  std::vector<std::string> after;
  bool isElement() const { return grids > 0; }
  bool isVolume() const;
  bool isSurface() const { return isElement() && !isVolume(); }
};
// Element cards are read by their layout.
using BdfElementLayout = BdfCard;

// The table, in the order names are matched: a name that begins another
// (CPYRA, CPYRAM) after it.
const std::vector<BdfCard>& bdfCardTable();

// A name field as read: upper-cased, one trailing '*' (the large-field
// marker) dropped (`written`), and the card of the table it names: the
// first whose name it begins with, so CHEXA20 is CHEXA and MAT41 (a
// material id glued to its name) is MAT4; but a name that is another card
// of the format (MAT10, MAT11, GRIDS ...) is no card of the table.
struct BdfCardName {
  std::string written;
  const BdfCard* card = nullptr;  // null: no card of the table
  // The card's name, or the name as written for no card.
  const std::string& name() const { return card != nullptr ? card->name : written; }
  // The name as written goes on past the card's (CTETRA10 read as CTETRA).
  bool lengthened() const { return card != nullptr && written.size() > card->name.size(); }
  BdfCardKind kind() const { return card != nullptr ? card->kind : BdfCardKind::NONE; }
};
BdfCardName readBdfCardName(const std::string& nameField);

// The card a name field names among `known` (upper case): the field
// upper-cased, one trailing '*' (the large-field marker) dropped, then the
// first known name it begins with, so CHEXA20 is CHEXA and MAT41 (a
// material id glued to its name) is MAT4; but a name that is another card
// of the format (MAT10, MAT11, GRIDS ...) is that card. No known name: the
// upper-cased name itself.
std::string bdfCardName(const std::string& nameField, const std::vector<std::string>& known);

// The layout of an element card name (as bdfCardName gives it), or null.
const BdfElementLayout* bdfElementLayout(const std::string& cardName);

// An element card read by its layout from its fields (the name first, then
// EID, PID, the grids, ...). Empty when it fits, with the ids set (a blank
// mid-side grid is 0) and `secondOrder` telling whether any mid-side grid is
// given (a 13-node pyramid always lists them); else why not, naming the card and field:
//   "CHEXA 1: the field G2 is blank"
//   "CHEXA 1: the field G9 \"junk\" is not an integer"
//   "CHEXA 1: field 24 \"13\" stands past the card's last field, G20"
std::string readBdfElementCard(const std::vector<std::string>& fields, const BdfElementLayout& layout, int& id,
                               int& propertyId, std::vector<int>& grids, bool& secondOrder);
// Its two parts: the element and property ids ("CHEXA: the element id
// \"x\" is not an integer", "CHEXA 1: the property id is blank"), then the
// grids and the fields after them, for an element whose ids have been read.
std::string readBdfElementIds(const std::vector<std::string>& fields, const BdfElementLayout& layout, int& id,
                              int& propertyId);
std::string readBdfElementGrids(const std::vector<std::string>& fields, const BdfElementLayout& layout, int id,
                                std::vector<int>& grids, bool& secondOrder);

}  // namespace io
