// How the bulk-data importer joins a card's lines (continuation lines with a
// blank name field or a marker, comment and blank lines between them), the
// line its refusals name, and pyramid cards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/elements/VolumeElementType.h"
#include "formats/BdfFixedLines.h"
#include "formats/BdfImportTestSupport.h"

namespace {

using bdftest::fixedLine;
using bdftest::importText;

const std::string kCubeGrids =
    "GRID,1,,0.,0.,0.\nGRID,2,,1.,0.,0.\nGRID,3,,1.,1.,0.\nGRID,4,,0.,1.,0.\n"
    "GRID,5,,0.,0.,1.\nGRID,6,,1.,0.,1.\nGRID,7,,1.,1.,1.\nGRID,8,,0.,1.,1.\n";
// Mid-side grids of the tetrahedron 1 2 4 5.
const std::string kMidGrids =
    "GRID,11,,.5,0.,0.\nGRID,12,,.5,.5,0.\nGRID,13,,0.,.5,0.\nGRID,14,,0.,0.,.5\nGRID,15,,.5,0.,.5\n"
    "GRID,16,,0.,.5,.5\n";

// What an import gives: the mesh, the warnings and the census of cards.
std::string outcome(const io::BdfImportResult& result) {
  if (!result.ok) return "refused at line " + std::to_string(result.error_line) + ": " + result.error_message;
  std::string text = bdftest::meshText(*result.mesh);
  for (const std::string& warning : result.warnings) text += "warning " + warning + "\n";
  for (const auto& [name, card] : result.card_summaries)
    text += "card " + name + " " + std::to_string(card.count) + " " + std::to_string(card.warning_count) + "\n";
  return text;
}

// The deck with every continuation line whose name field is blank given a
// marker instead, and the line before it that marker in its continuation
// field (columns 73 to 80): the form of continuation the importer has
// always read.
std::string withMarkers(const std::string& deck) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < deck.size();) {
    const std::size_t end = deck.find('\n', at);
    lines.push_back(deck.substr(at, end - at));
    at = end == std::string::npos ? deck.size() : end + 1;
  }
  int next = 0;
  std::size_t previous = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string& line = lines[n];
    const bool content = line.find_first_not_of(" \t\r") != std::string::npos && line[line.find_first_not_of(" ")] != '$';
    if (!content) continue;
    if (line.compare(0, 8, "        ") == 0) {
      const std::string marker = "+C" + std::to_string(++next);
      lines[previous].resize(72, ' ');
      lines[previous] += marker;
      line.replace(0, 8, marker + std::string(8 - marker.size(), ' '));
    }
    previous = n;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

// A line whose name field is blank continues the card before it, as a
// marked continuation line does; comment and blank lines between a card's
// lines carry nothing. Each deck reads as the same cards written with
// markers and without those lines.
TEST(BdfCardLines, UnmarkedContinuationsCommentsAndBlankLinesReadAsMarkedOnes) {
  testsupport::ScratchDir scratch;
  const std::string hexSmall = fixedLine({"CHEXA", "1", "1", "1", "2", "3", "4", "5", "6"}, 8);
  const std::string tetSmall = fixedLine({"CTETRA", "1", "1", "1", "2", "4", "5", "11", "12"}, 8);
  struct Case {
    const char* what;
    std::string cards;
    std::string marked;
  };
  const std::vector<Case> cases = {
      {"small field, blank name field", hexSmall + "\n" + fixedLine({"", "7", "8"}, 8) + "\n",
       hexSmall + "+C1\n" + fixedLine({"+C1", "7", "8"}, 8) + "\n"},
      {"free field, blank first field", "CHEXA,1,1,1,2,3,4,5,6\n,7,8\n", "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"},
      {"free field, blank first field after blanks", "CHEXA,1,1,1,2,3,4,5,6\n   ,7,8\n",
       "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"},
      {"comment line inside the card", "CHEXA,1,1,1,2,3,4,5,6,+\n$ the last two\n+,7,8\n",
       "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"},
      {"blank line inside the card", "CHEXA,1,1,1,2,3,4,5,6,+\n\n  \t\n+,7,8\n", "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"},
      {"comment line before an unmarked line", "CHEXA,1,1,1,2,3,4,5,6\n$ c\n,7,8\n",
       "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"},
      {"10-node tetrahedron, blank name field", tetSmall + "\n" + fixedLine({"", "13", "14", "15", "16"}, 8) + "\n",
       tetSmall + "+C1\n" + fixedLine({"+C1", "13", "14", "15", "16"}, 8) + "\n"},
      {"large-field GRID with a comment before its second line",
       fixedLine({"GRID*", "9", "", "2.0", "3.0"}, 16) + "\n$ z\n" + fixedLine({"*", "4.0"}, 16) + "\n" +
           "CTETRA,2,1,9,2,3,4\n",
       fixedLine({"GRID*", "9", "", "2.0", "3.0"}, 16, "*G9") + "\n" + fixedLine({"*G9", "4.0"}, 16) + "\n" +
           "CTETRA,2,1,9,2,3,4\n"},
  };
  for (const Case& c : cases) {
    const std::string head = "BEGIN BULK\n" + kCubeGrids + kMidGrids;
    const std::string read = outcome(importText(head + c.cards + "ENDDATA\n"));
    EXPECT_EQ(read, outcome(importText(head + c.marked + "ENDDATA\n"))) << c.what;
    EXPECT_EQ(read.find("refused"), std::string::npos) << c.what << ": " << read;
  }
}

// gmsh's export in its field format 2 continues each element card on a line
// with a blank name field: the ring of 48 hexahedra reads as the same deck
// with markers, and as meshio reads it (test_bdf_import_meshio.py).
TEST(BdfCardLines, GmshDeckWithBlankNameFieldsReadsAsWithMarkers) {
  testsupport::ScratchDir scratch;
  const std::string deck = testsupport::readFile(testsupport::sourcePath("tests/fixtures/ring_hex_large_thermal.bdf"));
  const std::string marked = withMarkers(deck);
  ASSERT_NE(marked, deck);
  const io::BdfImportResult read = importText(deck);
  ASSERT_TRUE(read.ok) << read.error_message << " at line " << read.error_line;
  EXPECT_EQ(read.mesh->no_volumeElements, 48);
  EXPECT_EQ(read.mesh->no_nodes, 108);
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(outcome(read), outcome(importText(marked)));
}

// Second-order cards continued on lines with a blank name field are read as
// their corner elements, with the one warning per card name, as their
// marked form: no line of theirs is taken for a card of its own.
TEST(BdfCardLines, SecondOrderGmshDecksReadAsTheirCornerElements) {
  testsupport::ScratchDir scratch;
  struct Case {
    const char* deck;
    int elements;
    const char* warning;
  };
  const Case cases[] = {
      {"box_tet10_large.bdf", 90, "90 CTETRA elements list grids beyond their 4 corners; only the corner grids are used"},
      {"box_prism15_large.bdf", 24,
       "24 CPENTA elements list grids beyond their 6 corners; only the corner grids are used"},
  };
  for (const Case& c : cases) {
    const std::string deck =
        "BEGIN BULK\n" + testsupport::readFile(testsupport::sourcePath(std::string("tests/fixtures/") + c.deck));
    const io::BdfImportResult read = importText(deck);
    ASSERT_TRUE(read.ok) << c.deck << ": " << read.error_message << " at line " << read.error_line;
    EXPECT_EQ(read.mesh->no_volumeElements, c.elements) << c.deck;
    EXPECT_EQ(read.warnings, std::vector<std::string>{c.warning}) << c.deck;
    EXPECT_EQ(outcome(read), outcome(importText(withMarkers(deck)))) << c.deck;
    bdftest::fillVolumesByJacobian(*read.mesh);
    double volume = 0.0;
    for (const fem::VolumeElement& element : read.mesh->elementSet->volumeElements) volume += element.volume;
    EXPECT_NEAR(volume, 0.03 * 0.02 * 0.01, 1e-10 * 6e-6) << c.deck;
  }
}

// Every refusal of a card names the line where the card begins; a line
// that can only continue a card but has none before it is refused.
TEST(BdfCardLines, RefusalsNameTheLineOfTheirCard) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string deck;
    int line;
    std::string message;
  };
  const std::string head = "BEGIN BULK\n" + kCubeGrids;  // cards from line 10 on
  const std::vector<Case> cases = {
      {"BEGIN BULK\n,1,2\n" + kCubeGrids, 2,
       "a continuation line (card-name field blank) with no card before it in its bulk section to continue."},
      {"BEGIN BULK\n$ c\n" + fixedLine({"", "1", "2"}, 8) + "\n", 3,
       "a continuation line (card-name field blank) with no card before it in its bulk section to continue."},
      {"BEGIN BULK\n+C1     1\n", 2,
       "a continuation line (card-name field \"+C1\") with no card before it in its bulk section to continue."},
      {head + "BEGIN BULK\n*       1.0\n", 11,
       "a continuation line (card-name field \"*\") with no card before it in its bulk section to continue."},
      {head + "$ c\nCHEXA,1,1,1,2,3,4,5,6\n\n$ c\nCTETRA,2,1,1,2,3,4\n", 11,
       "failed to parse CHEXA card: CHEXA 1: the field G7 is blank."},
      {head + "CHEXA,1,1,1,2,3,4,5,6,+\n$ c\n+,7,x\n", 10,
       "failed to parse CHEXA card: CHEXA 1: the field G8 \"x\" is not an integer."},
      {head + "CTETRA,1,1,1,2,3,4\nCTETRA,1,1,5,6,7,8\n", 11, "duplicate element id: 1"},
      {head + "GRID,9,,0.,0.\n", 10,
       "failed to parse GRID card: GRID 9, field X3 is missing: the card has 4 fields after its name, and GRID "
       "gives ID, CP, X1, X2 and X3."},
      {head + "PSOLID,1,1\n\nPSOLID,1,2\n", 12,
       "PSOLID 1 is given again; line 10 has it already, and each PSOLID id has one card."},
      {head + "QVOL,1,5.,,1\nQVOL,1,6.,,1\nCTETRA,1,1,1,2,3,4\n", 11, "conflicting QVOL values for element 1"},
      {head + "CTETRA,1,1,1,2,3,4\nCTETRA,2,1,1,2,3,9\n", 11, "element 2 references undefined GRID 9"},
      {head + "CTETRA,1,1,1,2,3,4\n\nQVOL,1,5.,,7\n", 12, "QVOL references undefined element id 7"},
      // Refusals of the whole deck name no line.
      {"BEGIN BULK\n" + kCubeGrids, 0, "BDF import found no supported solid elements."},
  };
  for (const Case& c : cases) {
    const io::BdfImportResult result = importText(c.deck);
    EXPECT_FALSE(result.ok) << c.deck;
    EXPECT_EQ(result.error_message, c.message) << c.deck;
    EXPECT_EQ(result.error_line, c.line) << c.deck;
  }
}

// A CPYRAM (or CPYRA) card is a pyramid: base G1..G4 and apex G5 on the
// card, the apex first in the element; its volume is a third of base times
// height. Listing grids past the five corners, it is read as its corners.
TEST(BdfCardLines, PyramidCardsAreVolumeElementsWithTheApexFirst) {
  testsupport::ScratchDir scratch;
  const std::string deck = "BEGIN BULK\n" + kCubeGrids + kMidGrids + "GRID,9,,.5,.5,2.\n" +
                           "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"
                           "CPYRAM,2,2,5,6,7,8,9\n"
                           "CPYRA,3,2,1,2,3,4,9,11,+\n+,12,13,14,15,16,5,6\n"
                           "ENDDATA\n";
  io::BdfImportResult result = importText(deck);
  ASSERT_TRUE(result.ok) << result.error_message;
  const auto& elements = result.mesh->elementSet->volumeElements;
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].elementType, &fem::VolumeElementType::PYRAMID_N5E8);
  EXPECT_EQ(elements[1].getNodeIds(), (std::vector<int>{9, 5, 6, 7, 8}));
  EXPECT_EQ(elements[2].getNodeIds(), (std::vector<int>{9, 1, 2, 3, 4}));
  EXPECT_EQ(result.import_summary.num_cpyram, 2);
  EXPECT_EQ(result.bulk_section_summaries.at(0).num_cpyram, 2);
  EXPECT_EQ(result.import_summary.num_elements_total, 3);
  EXPECT_TRUE(result.card_summaries.at("CPYRAM").supported);
  EXPECT_EQ(result.warnings,
            std::vector<std::string>{"1 CPYRA elements list grids beyond their 5 corners; only the corner grids are used"});
  bdftest::fillVolumesByJacobian(*result.mesh);
  EXPECT_NEAR(elements[0].volume, 1.0, 1e-14);
  EXPECT_NEAR(elements[1].volume, 1.0 / 3.0, 1e-14);  // apex 1 above the top face
  EXPECT_NEAR(elements[2].volume, 2.0 / 3.0, 1e-14);  // apex 2 above the bottom face (overlapping: no matter here)
}
