/*
 * Checks how a bulk-data card's name is recognized and how an element card's fields become an id,
 * a property, grid ids and a second-order flag. The reader works from a layout looked up by card
 * name and returns its complaint as text, where an empty text means the card was read. The tables
 * therefore pair raw fields with either the exact message or the values expected.
 */
#include "formats/BdfCardLayout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

}  // namespace

// A name is the card it begins with, unless it is another card of the format.
TEST(BdfCardLayout, CardNamesAreReadWholeWhereALongerNameIsAnotherCard) {
  const std::vector<std::string> known = {"CHEXA", "GRID", "MAT1", "MAT4"};
  // Case, surrounding blanks and the trailing star are dropped first. CHEXA20 is then cut to
  // CHEXA, but MAT10 stays whole instead of becoming MAT1.
  const std::pair<std::string, std::string> cases[] = {
      {"CHEXA20", "CHEXA"}, {"chexa*", "CHEXA"}, {" GRID* ", "GRID"}, {"MAT41", "MAT4"}, {"MAT1", "MAT1"},
      {"MAT10", "MAT10"},   {"MAT11", "MAT11"},  {"GRIDS", "GRIDS"},  {"gridb", "GRIDB"}, {"CORD2R", "CORD2R"},
  };
  for (const auto& [field, name] : cases) EXPECT_EQ(io::bdfCardName(field, known), name) << field;
}

// Element cards are read by position: corners must be given, mid-side grids
// may be blank, and nothing may stand past the card's last field.
TEST(BdfCardLayout, ElementCardsAreReadFieldByFieldAtTheirPlaces) {
  // Grid Gk is at index k + 2 of the fields, while messages count the name as field 1, so index 13
  // is "field 14". Blank or absent mid-side grids become 0, and a single one given, such as G6
  // alone, makes the card second order. With two bad fields, the first is reported.
  const struct {
    std::string card;
    Fields fields;
    std::string fault;
    std::vector<int> grids;
    bool secondOrder;
  } cases[] = {
      {"CTETRA", {"CTETRA", "1", "2", "1", "2", "3", "4"}, "", {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}, false},
      {"CTETRA", {"CTETRA", "1", "2", "1", "2", "3", "4", "", "6"}, "", {1, 2, 3, 4, 0, 6, 0, 0, 0, 0}, true},
      {"CTETRA", {"CTETRA", "1", "2", "1", "", "3", "4", "5", "6", "7", "8", "9", "10"},
       "CTETRA 1: the field G2 is blank", {}, false},
      {"CHEXA", {"CHEXA", "1", "1", "1", "2", "5", "4", "10", "11", "14", "13", "junk"},
       "CHEXA 1: the field G9 \"junk\" is not an integer", {}, false},
      {"CHEXA", {"CHEXA", "1", "1", "1", "2", "5", "4", "10", "11", "14", "1.5"},
       "CHEXA 1: the field G8 \"1.5\" is not an integer", {}, false},
      {"CTETRA", {"CTETRA", "1", "2", "1", "2", "3", "0"},
       "CTETRA 1: field G4 0 is outside 1 to 2147483647, the ids a mesh can hold", {}, false},
      {"CTETRA", {"CTETRA", "1", "2", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       "CTETRA 1: field 14 \"11\" stands past the card's last field, G10", {}, false},
      {"CTETRA", {"CTETRA", "x", "2", "1", "2", "3", "4"}, "CTETRA: the element id \"x\" is not an integer", {},
       false},
      {"CTETRA", {"CTETRA", "1", "", "1", "2", "3", "4"}, "CTETRA 1: the property id is blank", {}, false},
      {"CQUAD4", {"CQUAD4", "7", "2", "1", "2", "3", "4", "0.0", "", "", "1", ".1", ".1", ".1", ".1"}, "",
       {1, 2, 3, 4}, false},
      {"CQUAD4", {"CQUAD4", "7", "2", "1", "2", "3", "4", "junk", "1.5x"},
       "CQUAD4 7: the field THETA \"junk\" is not a number", {}, false},
      {"CQUAD4", {"CQUAD4", "7", "2", "1", "2", "3", "4", "", "", "5"},
       "CQUAD4 7: field 10 \"5\" stands where the card's layout has a blank field", {}, false},
      {"CTRIA6", {"CTRIA6", "3", "2", "1", "2", "3", "", "5"}, "", {1, 2, 3, 0, 5, 0}, true},
  };
  for (const auto& c : cases) {
    const io::BdfElementLayout* layout = io::bdfElementLayout(c.card);
    // Stops the test here, because the layout is dereferenced below.
    ASSERT_NE(layout, nullptr) << c.card;
    int id = 0, property = 0;
    std::vector<int> grids;
    bool secondOrder = false;
    EXPECT_EQ(io::readBdfElementCard(c.fields, *layout, id, property, grids, secondOrder), c.fault) << c.fields[1];
    // After a refusal the outputs are not compared, so the grids and flag in those rows are only
    // placeholders.
    if (!c.fault.empty()) continue;
    EXPECT_EQ(grids, c.grids);
    EXPECT_EQ(secondOrder, c.secondOrder);
  }
  // A card without an element layout gives a null pointer, which callers have to check before
  // reading.
  EXPECT_EQ(io::bdfElementLayout("CBAR"), nullptr);
}
