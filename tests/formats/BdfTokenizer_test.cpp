#include "formats/BdfTokenizer.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/BdfFixedLines.h"

namespace {

using bdftest::fixedLine;
using Fields = std::vector<std::string>;

std::string smallLine(const Fields& fields, const std::string& tail = "") {
  return fixedLine(fields, 8, tail);
}
std::string largeLine(const Fields& fields, const std::string& tail = "") {
  return fixedLine(fields, 16, tail);
}

struct LineCase {
  std::string line;
  Fields expected;
};

}  // namespace

TEST(BdfTokenizer, TrimRemovesWhiteSpaceAtBothEnds) {
  EXPECT_EQ(io::trim(" \t\v\f\r\n"), "");
  EXPECT_EQ(io::trim("\t a b \r"), "a b");
  EXPECT_EQ(io::trim(""), "");
}

TEST(BdfTokenizer, LinesOfEachFormat) {
  const std::string eighty = smallLine({"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "+C1"});
  ASSERT_EQ(eighty.size(), 80u);
  const std::string blankContinuation = smallLine({"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", ""});
  ASSERT_EQ(blankContinuation.size(), 80u);
  const LineCase cases[] = {
      {smallLine({"GRID", "1", "", "1.0", "2.0", "3.0"}), {"GRID", "1", "", "1.0", "2.0", "3.0"}},
      {largeLine({"GRID*", "1", "", "1.0", "2.0"}), {"GRID*", "1", "", "1.0", "2.0"}},
      // Columns 73 on of a large-field line form one more field.
      {largeLine({"GRID*", "1", "", "1.0", "2.0"}, "*G1"), {"GRID*", "1", "", "1.0", "2.0", "*G1"}},
      // The marker may stand anywhere in the first 8 columns.
      {largeLine({"  GRID *", "7"}), {"GRID *", "7"}},
      {eighty, {"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "+C1"}},
      {blankContinuation, {"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {smallLine({"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "+C1"}, "X"),
       {"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "+C1", "X"}},
      {"GRID,1,,1.,2.,3.", {"GRID", "1", "", "1.", "2.", "3."}},
      {"CTETRA,1,2,3,4,5,6,", {"CTETRA", "1", "2", "3", "4", "5", "6"}},
      {" GRID , 1 ,, 2.5 ,\r", {"GRID", "1", "", "2.5"}},
      {"GRID,1,,1.,2.,3.\r", {"GRID", "1", "", "1.", "2.", "3."}},
      {smallLine({"GRID", "1"}) + "\r", {"GRID", "1"}},
      {",,,,", {}},
      {",x", {"", "x"}},
      {"$ a comment", {}},
      {"        ", {}},
      {"", {}},
      {smallLine({"GRID", "1", "", "1.0"}, "  $ a note, with a comma"), {"GRID", "1", "", "1.0"}},
      {"GRID    12$4    5", {"GRID", "12"}},
      // Fields separated by blanks or tabs where no column layout puts them
      // are free fields; glued column fields stay in their columns.
      {"GRID\t1\t2.0", {"GRID", "1", "2.0"}},
      {"GRID 1 0 0.0 0.0 0.0", {"GRID", "1", "0", "0.0", "0.0", "0.0"}},
      {"CQUAD4 4 2 1 2 5", {"CQUAD4", "4", "2", "1", "2", "5"}},
      {"GRID    1               1.234567-1.23456", {"GRID", "1", "", "1.234567", "-1.23456"}},
      {"GRID    1               1.0     2.0", {"GRID", "1", "", "1.0", "2.0"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(io::tokenizeBdfLine(c.line), c.expected) << c.line;
}

TEST(BdfTokenizer, ParseInt) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"  42  ", true, 42}, {"+3", true, 3},     {"-17", true, -17},  {"1.5", false, 99},
      {"12abc", false, 99}, {"0", true, 0},      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},            {"", false, 99},     {"   ", false, 99},
      {"x1", false, 99},    {"+", false, 99},    {"2147483648", false, 99},
      {"99999999999999999999", false, 99},
  };
  for (const auto& c : cases) {
    int value = 99;
    EXPECT_EQ(io::parseInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(BdfTokenizer, ParseDouble) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5-3", true, 1.5e-3},  {"-2.+4", true, -2.0e4}, {"7-2", true, 7e-2},
      {".5+1", true, 5.0},      {"3.0E2", true, 300.0},  {" 2.5e-1 ", true, 0.25},
      {"-1.25", true, -1.25},   {"+4.", true, 4.0},      {"2.5+1", true, 25.0},
      {"1.0D+3", true, 1000.0}, {"10.0D-1", true, 1.0},  {"1.+3", true, 1000.0},
      {"1.0-2", true, 0.01},    {"12", true, 12.0},      {"1.5-3-4", false, -9.0},
      {"", false, -9.0},        {"-", false, -9.0},      {"abc", false, -9.0},
      {"\r", false, -9.0},      {"1.5x", false, -9.0},   {"1.5 2.0", false, -9.0},
      {"1.5.3", false, -9.0},   {"0.0.5", false, -9.0},  {"0x1", false, -9.0},
      {"inf", false, -9.0},     {"nan", false, -9.0},    {"1e999", false, -9.0},
  };
  for (const auto& c : cases) {
    double value = -9.0;
    EXPECT_EQ(io::parseDouble(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

// Cards over several lines give every line's data fields in place, blank ones
// included, and no continuation markers, in all three formats.
TEST(BdfTokenizer, CardsSpreadOverSeveralLines) {
  const Fields grid = {"GRID*", "1", "", "1.0", "2.0", "3.0", "7"};
  const Fields mat4 = {"MAT4", "1", "200.0", "900.0", "2700.0", "", "", "", "",
                       "10.0", "5.0", "3.0+5"};
  Fields mat4Large = mat4;
  mat4Large[0] = "MAT4*";
  const struct {
    std::vector<std::string> lines;
    Fields expected;
  } cases[] = {
      // Large-field GRID* with its continuation marker in columns 73 on.
      {{largeLine({"GRID*", "1", "", "1.0", "2.0"}, "*G1"), largeLine({"*G1", "3.0", "7"})}, grid},
      // Blank data at the end of the first line keeps its place.
      {{largeLine({"GRID*", "1", "", "1.0"}), largeLine({"*", "3.0"})},
       {"GRID*", "1", "", "1.0", "", "3.0"}},
      {{"GRID*,1,,1.0,2.0,*G1", "*G1,3.0,7"}, grid},
      // A large-field card continued by a small-field line.
      {{largeLine({"GRID*", "1", "", "1.0", "2.0"}), smallLine({"+", "3.0", "7"})}, grid},
      {{smallLine({"MAT4", "1", "200.0", "900.0", "2700.0", "", "", "", "", "+M1"}),
        smallLine({"+M1", "10.0", "5.0", "3.0+5"})},
       mat4},
      {{smallLine({"MAT4", "1", "200.0", "900.0", "2700.0"}), smallLine({"+", "10.0", "5.0", "3.0+5"})},
       mat4},
      {{"MAT4,1,200.0,900.0,2700.0,,,,,+M1", "+M1,10.0,5.0,3.0+5"}, mat4},
      {{"MAT4,1,200.0,900.0,2700.0", "+,10.0,5.0,3.0+5  $ latent heat"}, mat4},
      {{largeLine({"MAT4*", "1", "200.0", "900.0", "2700.0"}, "*M1"),
        largeLine({"*M1", "", "", "", ""}, "*M2"), largeLine({"*M2", "10.0", "5.0", "3.0+5"})},
       mat4Large},
      {{largeLine({"MAT4*", "1", "200.0", "900.0", "2700.0"}), largeLine({"*"}),
        largeLine({"*", "10.0", "5.0", "3.0+5"})},
       mat4Large},
      // A free-field line that runs past ten fields keeps its data.
      {{"CHEXA,1,2,3,4,5,6,7,8,9,10"}, {"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {{"CHEXA,1,2,3,4,5,6,7,8,+", "+,9,10"},
       {"CHEXA", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      // One line: as tokenizeBdfLine gives it, less a dangling marker.
      {{smallLine({"GRID", "1", "", "1.0", "2.0", "3.0"})}, {"GRID", "1", "", "1.0", "2.0", "3.0"}},
      {{smallLine({"PSOLID", "5", "1", "", "", "", "", "", "", "+P"})}, {"PSOLID", "5", "1"}},
      {{"CTETRA,1,2,3,4,5,6,"}, {"CTETRA", "1", "2", "3", "4", "5", "6"}},
      // A free-field line may end with its marker before its eighth data
      // field: the fields it leaves out are blank.
      {{"CTETRA,2,1,2,3,4,5,17,+E2", "+E2,18"},
       {"CTETRA", "2", "1", "2", "3", "4", "5", "17", "", "18"}},
      // Fields running on from the line before, without a marker, follow
      // its last field (blank-separated decks split a card so).
      {{"CQUAD4 4 2 1 2 5", "3"}, {"CQUAD4", "4", "2", "1", "2", "5", "3"}},
      {{"CHEXA,1,1,1,9,25,13,21,27,+E1", "+E1,35,32"},
       {"CHEXA", "1", "1", "1", "9", "25", "13", "21", "27", "35", "32"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(io::tokenizeBdfCard(c.lines), c.expected) << c.lines.front();
  }
}

// Each line of a bulk section is one of four things, decided by its name
// field alone.
TEST(BdfTokenizer, LineRoles) {
  using Role = io::BdfLineRole;
  const std::pair<std::string, Role> cases[] = {
      {"", Role::NOTHING},           {"$ note", Role::NOTHING},         {",,,", Role::NOTHING},
      {"+E1,5,6", Role::CONTINUATION}, {"*G1     7", Role::CONTINUATION}, {"        19      20", Role::CONTINUATION},
      {",19,20", Role::CONTINUATION},  {"21", Role::RUN_ON},              {"-1.5 2", Role::RUN_ON},
      {"GRID,1,,0.,0.,0.", Role::CARD}, {"  ctetra 1 1 1 2 3 4", Role::CARD},
  };
  for (const auto& [line, role] : cases) EXPECT_EQ(io::bdfLineRole(line), role) << line;
  EXPECT_TRUE(io::announcesBdfContinuation("CHEXA,1,1,1,9,25,13,21,27,+E1"));
  EXPECT_TRUE(io::announcesBdfContinuation("CTETRA,2,1,2,3,4,5,17,+E2"));
  EXPECT_FALSE(io::announcesBdfContinuation("CTETRA,2,1,2,3,4,5,17,+5"));
  EXPECT_FALSE(io::announcesBdfContinuation("GRID,1,,0.,0.,0."));
  // A card read with its lines tells whether its last one announces more,
  // and whatever it tells, its fields are the card's.
  const struct {
    std::vector<std::string> lines;
    bool more;
  } cards[] = {
      {{"CHEXA,1,1,1,9,25,13,21,27,+E1"}, true},
      {{"CHEXA,1,1,1,9,25,13,21,27,+E1", "+E1,28,29"}, false},
      {{"CTETRA,2,1,2,3,4,5,17,+E2", "+E2,6,7,8,9,10,11,12,13,+E3"}, true},
      {{"CTETRA,2,1,2,3,4,5,17,+5"}, false},
      {{"CHEXA          1       1       1       9      25      13      21      27+E1", "+E1          28      29"}, false},
      {{"CHEXA          1       1       1       9      25      13      21      27+E1"}, true},
      {{"GRID*   1               0               0.0             0.0             *G1", "*G1     0.0"}, false},
      {{"GRID*   1               0               0.0             0.0             *G1"}, true},
      {{"CQUAD4,1,1,1,2", "3,4"}, false},
  };
  for (const auto& c : cards) {
    bool more = !c.more;
    EXPECT_EQ(io::tokenizeBdfCard(c.lines, more), io::tokenizeBdfCard(c.lines)) << c.lines.front();
    EXPECT_EQ(more, c.more) << c.lines.back();
  }
}
