#pragma once
// The layouts of the bulk-data cards both NASTRAN routes read (the mesh
// reader and the thermal import): which card a name field names, and where
// each field of an element card stands. A card is read field by field at
// its place: a blank where the layout wants a value, text where it wants a
// number, or a value past the card's last field is refused naming the card
// and the field, never passed over (which would move every later field).
#include <string>
#include <vector>

namespace io {

// The card a name field names among `known` (upper case): the field
// upper-cased, one trailing '*' (the large-field marker) dropped, then the
// first known name it begins with, so CHEXA20 is CHEXA and MAT41 (a
// material id glued to its name) is MAT4; but a name that is another card
// of the format (MAT10, MAT11, GRIDS ...) is that card. No known name: the
// upper-cased name itself.
std::string bdfCardName(const std::string& nameField, const std::vector<std::string>& known);

// An element card: its grids G1 .. G<grids>, of which the first `corners`
// are its corners (the first-order element) and the rest mid-side grids,
// which the format lets stand blank; then the fields after the grids (the
// shells' THETA, ZOFFS, TFLAG, T1 ..., numbers that may be blank; an empty
// name is a field the card leaves blank).
struct BdfElementLayout {
  std::string name;
  int corners = 0;
  int grids = 0;
  std::vector<std::string> after;
};

// The layout of an element card name (as bdfCardName gives it), or null.
const BdfElementLayout* bdfElementLayout(const std::string& cardName);

// An element card read by its layout from its fields (the name first, then
// EID, PID, the grids, ...). Empty when it fits, with the ids set (a blank
// mid-side grid is 0) and `secondOrder` telling whether any mid-side grid is
// given; else why not, naming the card and field:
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
