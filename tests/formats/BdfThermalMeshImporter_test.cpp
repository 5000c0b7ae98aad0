// The bulk-data thermal importer: error texts, card names, QVOL rules,
// sections, continuation lines and what the result records.
#include "formats/BdfThermalMeshImporter.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "formats/BdfFixedLines.h"
#include "formats/BdfImportTestSupport.h"

namespace {

using bdftest::fixedLine;
using bdftest::importText;
using Importer = io::BdfThermalMeshImporter;

const std::string kGrids =
    "GRID,1,,0.,0.,0.\n"
    "GRID,2,,1.,0.,0.\n"
    "GRID,3,,0.,1.,0.\n"
    "GRID,4,,0.,0.,1.\n";
// Carries no BEGIN BULK line, so a case can place one in front, in the middle or nowhere. It must
// stay below kGrids, because constants of one source file are initialized in the order they are
// written.
const std::string kTet = kGrids + "CTETRA,1,1,1,2,3,4\n";

}  // namespace

// Each deck carries a fault that stops the import, and the whole message is compared, so a change
// of wording in the importer must be made here too.
TEST(BdfThermalMeshImporter, EveryErrorText) {
  struct Case {
    std::string deck;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"BEGIN BULK\nGRID,1,,0.,0.\n",
       "failed to parse GRID card: GRID 1, field X3 is missing: the card has 4 fields after its name, and GRID "
       "gives ID, CP, X1, X2 and X3."},
      {"BEGIN BULK\nGRID,1,0.,0.,0.\n",
       "failed to parse GRID card: GRID 1, field X3 is missing: the card has 4 fields after its name, and GRID "
       "gives ID, CP, X1, X2 and X3."},
      {"BEGIN BULK\nGRID,1,,0.\n",
       "failed to parse GRID card: GRID 1, field X2 is missing: the card has 3 fields after its name, and GRID "
       "gives ID, CP, X1, X2 and X3."},
      {"BEGIN BULK\nGRID,1,,,0.,0.\n", "failed to parse GRID card: GRID 1, field X1 is blank."},
      {"BEGIN BULK\nGRID,a,,0.,0.,0.\n", "failed to parse GRID card: the GRID id \"a\" is not an integer."},
      {"BEGIN BULK\nGRID,1,x,0.,0.,0.\n", "failed to parse GRID card: GRID 1, field CP \"x\" is not an integer."},
      // nan and inf, which the C library reads, are no coordinates.
      {"BEGIN BULK\nGRID,1,,nan,0.,0.\n", "failed to parse GRID card: GRID 1, field X1 \"nan\" is not a number."},
      {"BEGIN BULK\nGRID,1,,0.,0.,-inf\n", "failed to parse GRID card: GRID 1, field X3 \"-inf\" is not a number."},
      {"BEGIN BULK\nGRID,7,2,0.,0.,0.\n",
       "GRID 7 uses a nonzero coordinate system. CORD transforms are not supported."},
      {"BEGIN BULK\nGRID,1,,0.,0.,0.\nBEGIN BULK\nGRID,1,,1.,0.,0.\n", "duplicate GRID id: 1"},
      {"BEGIN BULK\n" + kGrids + "CTETRA,1,1\n", "CTETRA card has too few fields."},
      {"BEGIN BULK\n" + kGrids + "CHEXA,x,1,1,2,3,4,1,2,3,4\n",
       "failed to parse CHEXA card: CHEXA: the element id \"x\" is not an integer."},
      {"BEGIN BULK\n" + kGrids + "CPENTA,1,,1,2,3,4,1,2\n",
       "failed to parse CPENTA card: CPENTA 1: the property id is blank."},
      {"BEGIN BULK\n" + kTet + "CTETRA,1,1,4,3,2,1\n", "duplicate element id: 1"},
      {"BEGIN BULK\n" + kGrids + "CPENTA,1,1,1,2,3,4,x,1\n",
       "failed to parse CPENTA card: CPENTA 1: the field G5 \"x\" is not an integer."},
      {"BEGIN BULK\n" + kTet + "QVOL,1\n", "QVOL card has too few fields."},
      {"BEGIN BULK\n" + kTet + "QVOL,x,1\n", "failed to parse QVOL density."},
      {"BEGIN BULK\n" + kTet + "QVOL,a,b,1\n", "failed to parse QVOL density."},
      {"BEGIN BULK\n" + kTet + "QVOL,1,inf,,1\n", "failed to parse QVOL card: its field 3 \"inf\" is not a number."},
      {"BEGIN BULK\n" + kTet + "QVOL,1,NAN\n", "failed to parse QVOL card: its field 3 \"NAN\" is not a number."},
      {"BEGIN BULK\n" + kTet + "QVOL,1,5.,,1\nQVOL,2,6.,,1\n",
       "conflicting QVOL values for element 1"},
      {"BEGIN BULK\n" + kTet + "PSOLID,1\n", "failed to parse PSOLID card."},
      {"BEGIN BULK\n" + kTet + "PSOLID,1,,0\n", "failed to parse PSOLID card: PSOLID 1, field MID is blank."},
      // An id given twice by one card name would leave one of the two
      // unused; MAT1 and MAT4 of one id are the two sides of one material.
      {"BEGIN BULK\n" + kTet + "MAT4,1,20.\nMAT4,1,30.\n",
       "MAT4 1 is given again; line 7 has it already, and each MAT4 id has one card."},
      {"BEGIN BULK\n" + kTet + "MAT1,1,2.1+11\nMAT4,1,20.\n$ c\nMAT1,1,2.1+11\n",
       "MAT1 1 is given again; line 7 has it already, and each MAT1 id has one card."},
      {"BEGIN BULK\n" + kTet + "MAT5,3,1.\nMAT5,3,1.\n",
       "MAT5 3 is given again; line 7 has it already, and each MAT5 id has one card."},
      {"BEGIN BULK\n" + kTet + "PSOLID,1,1\nPSOLID,1,2\n",
       "PSOLID 1 is given again; line 7 has it already, and each PSOLID id has one card."},
      {"BEGIN BULK\n" + kTet + "MAT4,x,25.\n", "failed to parse MAT4 card: field MID \"x\" is not an integer."},
      {"BEGIN BULK\n" + kTet + "MAT41\n", "failed to parse MAT4 card."},
      {"BEGIN BULK\n" + kTet + "MAT1,,2.1+11\n", "failed to parse MAT1 card: field MID is blank."},
      {"BEGIN BULK\n" + kTet + "MAT4,1,1.5x\n", "failed to parse MAT4 card: MAT4 1, field K \"1.5x\" is not a number."},
      {"BEGIN BULK\n" + kTet + "PSOLID,1,1,2x\n",
       "failed to parse PSOLID card: PSOLID 1, field CORDM \"2x\" is not an integer."},
      {"BEGIN BULK\n" + kTet + "MAT5\n", "failed to parse MAT5 card."},
      // A card of its name alone: the tokenizer drops trailing blank fields,
      // so no field past the name is there to read.
      {"BEGIN BULK\nGRID\nENDDATA\n", "failed to parse GRID card: the GRID id is blank."},
      {"BEGIN BULK\n" + kTet + "GRID\n", "failed to parse GRID card: the GRID id is blank."},
      {"BEGIN BULK\n" + kTet + "CTETRA\n", "CTETRA card has too few fields."},
      {"BEGIN BULK\n" + kTet + "CHEXA\n", "CHEXA card has too few fields."},
      {"BEGIN BULK\n" + kTet + "QVOL\n", "QVOL card has too few fields."},
      {"BEGIN BULK\n" + kTet + "PSOLID\n", "failed to parse PSOLID card."},
      {"BEGIN BULK\n" + kTet + "MAT1\n", "failed to parse MAT1 card."},
      {"BEGIN BULK\n" + kTet + "MAT4\n", "failed to parse MAT4 card."},
      // GRID cards outside a bulk section are not read, and the message says why.
      {kTet,
       "BDF import found no GRID cards. The deck has no BEGIN BULK line: its 4 GRID cards are not read, since "
       "cards are read only after a BEGIN BULK line."},
      {"$ nodes\n" + kGrids + "BEGIN BULK\nCTETRA,1,1,1,2,3,4\n",
       "BDF import found no GRID cards. Its 4 GRID cards stand before the first BEGIN BULK line and are not read; "
       "cards are read only after it."},
      {"ENDDATA\nBEGIN BULK\n" + kTet, "BDF import found no GRID cards."},
      {"BEGIN BULK\n" + kGrids, "BDF import found no supported solid elements."},
      {"BEGIN BULK\n" + kGrids + "CTETRA,1,1,1,2,3,9\n", "element 1 references undefined GRID 9"},
      {"BEGIN BULK\n" + kGrids + "CTETRA,1,1,1,2,3,0\n",
       "failed to parse CTETRA card: CTETRA 1: field G4 0 is outside 1 to 2147483647, the ids a mesh can hold."},
      {"BEGIN BULK\n" + kTet + "QVOL,1,5.,,5\n", "QVOL references undefined element id 5"},
  };
  // importText writes deck.bdf into the current directory, so the scratch directory must outlive
  // the loop. Its path also serves below as the directory that cannot be read as a deck.
  testsupport::ScratchDir scratch;
  for (const Case& c : cases) {
    const io::BdfImportResult result = importText(c.deck);
    EXPECT_FALSE(result.ok) << c.deck;
    EXPECT_EQ(result.error_message, c.message) << c.deck;
    // A failed import must hand out no partly built mesh, even when the fault comes after valid
    // grids and elements.
    EXPECT_EQ(result.mesh, nullptr) << c.deck;
  }

  // Decks with property ids import without any material map, but once a map is given it has to
  // cover the properties of the elements: property 1 is mapped here, property 2 of the second
  // element is not. The region map is laxer, as the section test shows.
  io::BdfImportOptions mapped;
  mapped.property_to_material = {{1, 10}};
  EXPECT_EQ(importText("BEGIN BULK\n" + kTet + "CTETRA,2,2,1,2,3,4\n", mapped).error_message,
            "BDF property id 2 is not defined in bdf_import.property_to_material.");

  // importText creates its file before reading it, so the unreadable paths go to the importer
  // directly.
  const io::BdfImportResult missing = Importer().importFile("no/such/deck.bdf", {});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error_message, "failed to open BDF file: no/such/deck.bdf");
  // A directory opens but cannot be read: no deck, not an empty one.
  EXPECT_EQ(Importer().importFile(scratch.dir(), {}).error_message,
            "failed to open BDF file: " + scratch.dir());

  // gmsh's own export has no BEGIN BULK line, so nothing of it is read.
  const io::BdfImportResult plain =
      Importer().importFile(testsupport::sourcePath("tests/fixtures/ring_hex_free.bdf"), {});
  // The count 108 is the number of GRID cards in the fixture, so regenerating that file with
  // another mesh changes this text.
  EXPECT_EQ(plain.error_message,
            "BDF import found no GRID cards. The deck has no BEGIN BULK line: its 108 GRID cards are not read, since "
            "cards are read only after a BEGIN BULK line.");
}

// Names are upper-cased and lose a trailing star, with or without a space before it. Shortening to
// a known beginning is selective: MAT41 becomes MAT4, but MAT10 and MAT11 must not become MAT1,
// nor GRIDS become GRID.
TEST(BdfThermalMeshImporter, CardNamesByTheirBeginning) {
  const std::map<std::string, std::string> names = {
      {"GRID", "GRID"},     {"GRID*", "GRID"},   {"grid", "GRID"},     {"GRID *", "GRID"},
      {"CHEXA20", "CHEXA"}, {"ctetra", "CTETRA"}, {"CPENTA*", "CPENTA"}, {"MAT41", "MAT4"},
      {"MAT10", "MAT10"},   {"MAT11", "MAT11"},  {"GRIDS", "GRIDS"},    {"MAT5*", "MAT5"},   {"QVOL", "QVOL"},     {"PSOLIDX", "PSOLID"},
      {"cquad4*", "CQUAD4"}, {"CORD2R", "CORD2R"}, {"", ""},
  };
  for (const auto& entry : names) {
    EXPECT_EQ(Importer::cardName({entry.first, "1"}), entry.second) << entry.first;
  }
  // A card without fields has no name to read at index 0; it gives the empty name, like a card
  // whose first field is empty.
  EXPECT_EQ(Importer::cardName({}), "");

  io::BdfImportOptions options;
  // Section 1 is configured with an empty name and section 12 not at all. Both fall back to
  // "bulk_" and the section number, so a section always has a name that can be shown.
  options.bulk_sections = {{0, "stator"}, {1, ""}};
  EXPECT_EQ(Importer::bulkSectionName(0, options), "stator");
  EXPECT_EQ(Importer::bulkSectionName(1, options), "bulk_1");
  EXPECT_EQ(Importer::bulkSectionName(12, options), "bulk_12");
}

// CHEXA20 is an 8-node hexahedron of its first 8 grids; MAT41 with field 1
// 23 is material 123; unknown cards warn once per name and are all counted.
TEST(BdfThermalMeshImporter, CardNameRulesInADeck) {
  // The deck is built so that its line numbers can be counted: BEGIN BULK on 1, grids on 2 to 21,
  // the hexahedron on 22 to 24, MAT41 on 25, the CQUAD4 cards on 26 to 30 and cord2r on 31.
  testsupport::ScratchDir scratch;
  std::string deck = "BEGIN BULK\n";
  // All twenty grids lie on the x axis, so the hexahedron has no volume. The import still
  // succeeds, and this test looks only at names, ids and counts.
  for (int i = 1; i <= 20; ++i) deck += "GRID," + std::to_string(i) + ",," + std::to_string(i) + ".,0.,0.\n";
  // The first line holds the element id, the property id and six grids; the corners 7 and 8 come
  // from the second line. A continuation that is lost or shifted would therefore change the node
  // list checked below.
  deck += "CHEXA20,5,1,1,2,3,4,5,6,+\n+,7,8,9,10,11,12,13,14,+\n+,15,16,17,18,19,20\n";
  deck += "MAT41,23,25.\n";
  for (int i = 0; i < 5; ++i) deck += "CQUAD4,9,1,1,2,3,4\n";
  deck += "cord2r,1\n";
  const io::BdfImportResult result = importText(deck);
  ASSERT_TRUE(result.ok) << result.error_message;

  const fem::VolumeElement& hexa = result.mesh->elementSet->volumeElements.at(0);
  EXPECT_EQ(hexa.elementType, &fem::VolumeElementType::HEXA_N8E12);
  EXPECT_EQ(hexa.getNodeIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Grids 9 to 20 are named only past the corners, so they count as unused and are dropped.
  // num_grids gives the grids kept, not the GRID cards read.
  EXPECT_EQ(result.mesh->no_nodes, 8);
  EXPECT_EQ(result.import_summary.num_grids, 8);
  EXPECT_EQ(result.import_summary.num_chexa, 1);

  // The digit after MAT4 is put in front of the id field as text: "1" and "23" give 123, not 24.
  // The ASSERT stops the test before the lookups below could throw.
  ASSERT_EQ(result.material_cards.count(123), 1u);
  EXPECT_EQ(result.material_cards.at(123).at(0).card_type, "MAT4");
  EXPECT_EQ(result.material_cards.at(123).at(0).k, 25.0);

  // The order is part of the check: renamed cards, then skipped ones, then the missing ENDDATA
  // line, then the hexahedra with extra grids. A card over several lines is reported by its first
  // line, hence 22 for the hexahedron.
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{
                "the deck deck.bdf: CHEXA20 is read as CHEXA, the card its name begins with (1 card, on line 22)",
                "the deck deck.bdf: MAT41 is read as MAT4, the card its name begins with (the digits after MAT4 "
                "lead the material id) (1 card, on line 25)",
                "unsupported BDF card skipped: CQUAD4 (5 cards, the first on line 26)",
                "unsupported BDF card skipped: CORD2R (1 card, on line 31)",
                "the deck deck.bdf ends at line 31 without its ENDDATA line; it may be cut short, and only the "
                "cards up to its end are read",
                "1 CHEXA elements list grids beyond their 8 corners; only the corner grids are used"}));
  // This counts warning texts, so the five CQUAD4 cards add one. The per-card summary below counts
  // every skipped card instead and reaches 5.
  EXPECT_EQ(result.import_summary.num_warnings, 6);
  const io::BdfCardSummary& quad = result.card_summaries.at("CQUAD4");
  EXPECT_EQ(quad.count, 5);
  EXPECT_EQ(quad.warning_count, 5);
  EXPECT_FALSE(quad.supported || quad.used_for_analysis || quad.used_for_diagnostics);
  const io::BdfCardSummary& hex = result.card_summaries.at("CHEXA");
  EXPECT_TRUE(hex.supported && hex.used_for_analysis && !hex.used_for_diagnostics);
  const io::BdfCardSummary& mat4 = result.card_summaries.at("MAT4");
  // Under the default options MAT4 values are recorded for diagnostics and do not feed the
  // analysis; a CHEXA is the other way round.
  EXPECT_TRUE(mat4.supported && !mat4.used_for_analysis && mat4.used_for_diagnostics);
  // The summary is keyed by what the deck holds: the section line is counted like a card, and
  // ENDDATA has no entry because this deck has none.
  EXPECT_EQ(result.card_summaries.at("BEGIN BULK").count, 1);
  EXPECT_EQ(result.card_summaries.count("ENDDATA"), 0u);
}

// The rule cascade that picks the QVOL value and the first element id.
TEST(BdfThermalMeshImporter, QvolRuleCascade) {
  struct Case {
    std::string card;
    // Expected density by element id. An element left out of the map must receive no value.
    std::map<int, double> qvol;
  };
  // Field counts include the card name, while field 1 is the first after it. "QVOL,,7.,8.,1,2" has
  // 6 fields and a real in field 3, so 8. applies to elements 1 and 2. "QVOL,,7.,,1,2,3" also
  // starts with a blank, but its field 3 is blank too, so it falls through to the rule that takes
  // 7. from field 2. A number such as 1.0+6 is 1.0e6 with the E left out.
  const Case cases[] = {
      // At least 6 fields, field 1 blank, field 3 a real: value field 3, ids from 4.
      {"QVOL,,7.,8.,1,2", {{1, 8.0}, {2, 8.0}}},
      // Exactly 3: element id then value...
      {"QVOL,12,5.0", {{12, 5.0}}},
      // ... but an id written as a real is no id: value then ids.
      {"QVOL,5.0,12", {{12, 5.0}}},
      // ... else value then ids.
      {"QVOL,.5,3", {{3, 0.5}}},
      // At least 4, field 2 a real: ids from field 3, a blank or 0 passed over.
      {"QVOL,1,200000.,,1,2,3", {{1, 2e5}, {2, 2e5}, {3, 2e5}}},
      {"QVOL,1,20.,0,2", {{2, 20.0}}},
      {"QVOL,,7.,,1,2,3", {{1, 7.0}, {2, 7.0}, {3, 7.0}}},
      {"QVOL,1,20.,5,,12", {{5, 20.0}, {12, 20.0}}},
      // At least 4, field 1 a real: ids from field 2.
      {"QVOL,30.,,1,2", {{1, 30.0}, {2, 30.0}}},
      // Ranges: every id from A to B, or every N-th with BY.
      {"QVOL,1,1.0+6,,1,THRU,3", {{1, 1e6}, {2, 1e6}, {3, 1e6}}},
      {"QVOL,1,2.,,1,THRU,5,BY,2", {{1, 2.0}, {3, 2.0}, {5, 2.0}}},
      {"QVOL,1,2.,,2,THRU,2,12", {{2, 2.0}, {12, 2.0}}},
  };
  std::string deck = "BEGIN BULK\n" + kGrids;
  // The elements share the same four grids, as only their ids matter. The ids are those the cards
  // above name; a card naming an undefined element makes the import fail, so a new case may need
  // its id added here.
  for (int id : {1, 2, 3, 5, 12}) deck += "CTETRA," + std::to_string(id) + ",1,1,2,3,4\n";
  testsupport::ScratchDir scratch;
  for (const Case& c : cases) {
    const io::BdfImportResult result = importText(deck + c.card + "\n");
    ASSERT_TRUE(result.ok) << c.card << ": " << result.error_message;
    // Comparing the whole map also catches extra entries, for instance a leading 1 that is wrongly
    // taken as an element id.
    EXPECT_EQ(result.element_qvol, c.qvol) << c.card;
    EXPECT_EQ(result.import_summary.num_qvol_elements, static_cast<int>(c.qvol.size()));
    EXPECT_EQ(result.import_summary.num_elements_without_qvol, 5 - static_cast<int>(c.qvol.size()));
    for (const auto& entry : result.element_metadata) {
      // The metadata holds 0.0 for an element without a density, so it cannot tell "none given"
      // from a given zero; element_qvol can, by having no entry.
      const auto given = c.qvol.find(entry.first);
      EXPECT_EQ(entry.second.qvol, given != c.qvol.end() ? given->second : 0.0) << c.card;
    }
  }
}

// The second density differs from the first by about 2 parts in 10^14 and still counts as
// identical, unlike 5 and 6 in the error cases. The third card also names element 2, which the
// exclusion of property 9 removes, and that must be neither an error nor an entry in the result.
TEST(BdfThermalMeshImporter, QvolDuplicatesExclusionAndSwitch) {
  testsupport::ScratchDir scratch;
  const std::string deck = "BEGIN BULK\n" + kTet + "CTETRA,2,9,1,2,3,4\n" +
                           "QVOL,1,5.,,1\nQVOL,1,5.0000000000001,,1\nQVOL,1,5.,,1,2\n";
  io::BdfImportOptions excluded;
  excluded.exclude_property_ids = {9};
  const io::BdfImportResult same = importText(deck, excluded);
  ASSERT_TRUE(same.ok) << same.error_message;
  EXPECT_EQ(same.element_qvol, (std::map<int, double>{{1, 5.0}}));
  EXPECT_EQ(same.warnings,
            (std::vector<std::string>{"duplicate identical QVOL ignored for element 1",
                                      "duplicate identical QVOL ignored for element 1",
                                      "the deck deck.bdf ends at line 10 without its ENDDATA line; it may be cut "
                                      "short, and only the cards up to its end are read"}));
  // The excluded element 2 is not in the mesh, yet its id is taken.
  EXPECT_EQ(same.mesh->no_volumeElements, 1);
  // Only properties with an element in the mesh are listed, so the excluded 9 is absent.
  EXPECT_EQ(same.imported_property_ids, std::set<int>{1});
  // The new element 2 has property 1, which is not excluded, and it is still refused: ids are
  // checked for duplicates against excluded elements too.
  EXPECT_EQ(importText(deck + "CTETRA,2,1,1,2,3,4\n", excluded).error_message,
            "duplicate element id: 2");

  // QVOL switched off: even a malformed QVOL is only counted.
  io::BdfImportOptions off;
  off.qvol_enabled = false;
  // The card added here is the one that fails with "QVOL card has too few fields." when densities
  // are on. It is the fourth QVOL in the card count below.
  const io::BdfImportResult ignored = importText(deck + "QVOL,1\n", off);
  ASSERT_TRUE(ignored.ok) << ignored.error_message;
  EXPECT_TRUE(ignored.element_qvol.empty());
  for (const auto& entry : ignored.element_metadata) EXPECT_EQ(entry.second.qvol, 0.0);
  EXPECT_EQ(ignored.card_summaries.at("QVOL").count, 4);
  EXPECT_EQ(ignored.bulk_section_summaries.at(0).num_qvol_elements, 0);
}

// A large-field GRID* with its '*' continuation and a MAT4 over two lines
// (first line with blank trailing fields and a marker) read by position.
TEST(BdfThermalMeshImporter, ContinuationLinesKeepFieldPositions) {
  // Each layout is given in fixed columns and with commas, and both must put a value at the same
  // field number.
  testsupport::ScratchDir scratch;
  std::string deck = "BEGIN BULK\n";
  // A large-field line has room for four values of 16 columns: the id, CP, X1 and X2. X3 is
  // therefore the first value of the continuation line.
  deck += fixedLine({"GRID*", "1", "", "1.5", "2.5"}, 16, "*G1") + "\n";
  deck += fixedLine({"*G1", "3.5"}, 16) + "\n";
  deck += "GRID*,2,,4.5,5.5,*G2\n*G2,6.5\n";
  deck += "GRID,3,,0.,1.,0.\nGRID,4,,0.,0.,1.\n";
  deck += fixedLine({"CTETRA", "1", "1", "1", "2", "3", "4"}, 8) + "\n";
  // The id, three values and four blanks fill the eight fields of the first line, so 300.0 is
  // field 9. If the trailing blanks were dropped before the lines are joined, 300.0 would slide
  // into one of the blank fields.
  deck += fixedLine({"MAT4", "7", "25.0", "460.0", "7650.0", "", "", "", ""}, 8, "+M1") + "\n";
  deck += fixedLine({"+M1", "300.0", "5.0", "1.0+5"}, 8) + "\n";
  // The comma form needs the same padding: 8, 26. and six blanks make eight fields before the
  // marker.
  deck += "MAT4,8,26.,,,,,,,+M2\n+M2,301.,6.,2.+5\n";
  const io::BdfImportResult result = importText(deck);
  ASSERT_TRUE(result.ok) << result.error_message;

  const fem::Node& first = result.mesh->nodeSet->nodes[0];
  EXPECT_EQ(first.id, 1);
  // Exact comparison is right here, since the chosen coordinates have exact binary forms.
  EXPECT_EQ(first.x, 1.5);
  EXPECT_EQ(first.y, 2.5);
  EXPECT_EQ(first.z, 3.5);
  const fem::Node& second = result.mesh->nodeSet->nodes[1];
  EXPECT_EQ(second.x, 4.5);
  EXPECT_EQ(second.z, 6.5);

  const io::BdfMaterialCard& small = result.material_cards.at(7).at(0);
  EXPECT_EQ(small.k, 25.0);
  EXPECT_EQ(small.rho, 7650.0);
  EXPECT_EQ(small.tch, 300.0);
  EXPECT_EQ(small.tdelta, 5.0);
  EXPECT_EQ(small.qlat, 1e5);
  // A blank field is left out of present_fields, which lets a reader of the card tell it from a
  // value given as zero.
  EXPECT_EQ(small.present_fields.count("h"), 0u);
  const io::BdfMaterialCard& free = result.material_cards.at(8).at(0);
  EXPECT_EQ(free.k, 26.0);
  EXPECT_EQ(free.tch, 301.0);
  EXPECT_EQ(free.tdelta, 6.0);
  EXPECT_EQ(free.qlat, 2e5);
  EXPECT_EQ(free.present_fields, (std::set<std::string>{"k", "tch", "tdelta", "qlat"}));
}

// Sections: lines before the first BEGIN BULK and after ENDDATA are not
// read; grids and elements carry their section; unused grids are dropped.
TEST(BdfThermalMeshImporter, BulkSectionsAndDroppedGrids) {
  testsupport::ScratchDir scratch;
  // What must not be read would show if it were: the early GRID 1 has other coordinates, and the
  // one after ENDDATA would be a duplicate id. "BEGIN  BULK" with two spaces opens no section; it
  // is skipped as a card named BEGIN. Element 2 uses grids 2, 3 and 4 of the section before, so
  // grid ids are shared by the whole deck.
  const std::string deck =
      "SOL 153\nGRID,1,,9.,9.,9.\nCEND\n"
      "begin bulk\n" + kGrids + "GRID,99,,5.,5.,5.\nCTETRA,1,1,1,2,3,4\n"
      "BEGIN  BULK\n"
      "BEGIN BULK = second\n"
      "GRID,5,,1.,1.,1.\nCTETRA,2,2,2,3,4,5\nCPENTA,3,2,1,2,3,2,3,5\nQVOL,1,4.,,2\n"
      "ENDDATA\nBEGIN BULK\nGRID,1,,0.,0.,0.\nthis is no card\n";
  io::BdfImportOptions options;
  options.bulk_sections = {{1, "rotor"}};
  // Property 1 is left out on purpose: its element gets region 1, the property id itself.
  options.property_to_region = {{2, 20}};
  options.property_to_material = {{1, 1}, {2, 30}};
  const io::BdfImportResult result = importText(deck, options);
  ASSERT_TRUE(result.ok) << result.error_message;

  // The text after the equals sign in "BEGIN BULK = second" is not used as the name; section 1
  // takes "rotor" from the options.
  EXPECT_EQ(result.bulk_section_names, (std::map<int, std::string>{{0, "bulk_0"}, {1, "rotor"}}));
  const io::BdfBulkSectionImportSummary& s0 = result.bulk_section_summaries.at(0);
  const io::BdfBulkSectionImportSummary& s1 = result.bulk_section_summaries.at(1);
  EXPECT_EQ(s0.bulk_section_name, "bulk_0");
  EXPECT_EQ(s0.num_grids, 4);  // grid 99 is used by no element
  EXPECT_EQ(s0.num_elements, 1);
  EXPECT_EQ(s0.num_ctetra, 1);
  EXPECT_EQ(s0.num_elements_without_qvol, 1);
  EXPECT_EQ(s1.num_grids, 1);
  EXPECT_EQ(s1.num_elements, 2);
  EXPECT_EQ(s1.num_ctetra, 1);
  EXPECT_EQ(s1.num_cpenta, 1);
  EXPECT_EQ(s1.num_qvol_elements, 1);
  EXPECT_EQ(s1.num_elements_without_qvol, 1);

  const io::BdfImportSummary& summary = result.import_summary;
  EXPECT_EQ(summary.num_grids, 5);
  EXPECT_EQ(summary.num_bulk_sections, 2);
  EXPECT_EQ(summary.num_elements_total, 3);
  EXPECT_EQ(summary.num_properties, 2);
  // The whole list is compared, so this also shows that dropping grid 99 gives no warning and that
  // a deck with ENDDATA is not reported as cut short.
  EXPECT_EQ(result.warnings, std::vector<std::string>{"unsupported BDF card skipped: BEGIN (1 card, on line 11)"});

  EXPECT_EQ(result.element_bulk_section_ids, (std::map<int, int>{{1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(result.element_property_ids, (std::map<int, int>{{1, 1}, {2, 2}, {3, 2}}));
  // Property 2 maps to material 30 and region 20. The two numbers differ from each other and from
  // the property id, so a mix-up of the maps would show.
  EXPECT_EQ(result.element_material_ids, (std::map<int, int>{{1, 1}, {2, 30}, {3, 30}}));
  EXPECT_EQ(result.element_region_ids, (std::map<int, int>{{1, 1}, {2, 20}, {3, 20}}));
  const io::BdfElementMetadata& m2 = result.element_metadata.at(2);
  EXPECT_EQ(m2.bulk_section_id, 1);
  EXPECT_EQ(m2.bulk_section_name, "rotor");
  EXPECT_EQ(m2.element_id, 2);
  EXPECT_EQ(m2.property_id, 2);
  EXPECT_EQ(m2.region_id, 20);
  EXPECT_EQ(m2.material_id, 30);
  EXPECT_EQ(m2.qvol, 4.0);

  const fem::Mesh& mesh = *result.mesh;
  EXPECT_EQ(mesh.no_nodes, 5);
  EXPECT_EQ(mesh.no_volumeElements, 3);
  EXPECT_EQ(mesh.no_surfaceElements, 0);
  EXPECT_EQ(mesh.elementSet->no_surfaceElements(), 0);
  EXPECT_EQ(mesh.nodeSet->nodes[0].x, 0.0);  // grid 1 of section 0, not the one before it
  const fem::VolumeElement& prism = mesh.elementSet->volumeElements.at(2);
  EXPECT_EQ(prism.id, 3);
  EXPECT_EQ(prism.elementType, &fem::VolumeElementType::PRISM_N6E9);
  EXPECT_EQ(prism.materialNumber, 30);
  // The card repeats grids 2 and 3. They are kept in their places, while the mesh holds each grid
  // once.
  EXPECT_EQ(prism.getNodeIds(), (std::vector<int>{1, 2, 3, 2, 3, 5}));
  // The strict comparison asks for rising node ids without repeats; the loop stops one short
  // because it looks at the next node.
  for (int i = 0; i < mesh.no_nodes - 1; ++i) {
    EXPECT_LT(mesh.nodeSet->nodes[i].id, mesh.nodeSet->nodes[i + 1].id);
  }
}

// Material numbers bind to the run's properties; PSOLID and MAT counters.
TEST(BdfThermalMeshImporter, PropertiesMaterialsAndCounters) {
  testsupport::ScratchDir scratch;
  // conditions is shared by the whole program, so entries left by another test could bind a
  // material here. The entry for 30 must be in place before the import, which does the binding.
  conditions.volume_properties.clear();
  conditions.volume_properties.emplace_back(30, 1.5);
  const std::string deck = "BEGIN BULK\n" + kTet + "CTETRA,2,2,1,2,3,4\nCTETRA,3,3,1,2,3,4\n" +
                           "PSOLID,1,6,0\nPSOLID,2,7\nPSOLID,4,8\n"
                           "MAT4,6,26.\nMAT1,6,2.+11\nMAT5,8,1.\n";
  io::BdfImportOptions options;
  options.property_to_material = {{1, 30}, {2, 31}, {3, 32}};
  options.material_source = "bdf_mat4_isotropic";
  const io::BdfImportResult result = importText(deck, options);
  // Cleared before the ASSERT, because a failing ASSERT leaves the test at once and the entry
  // would stay for the tests that follow.
  conditions.volume_properties.clear();
  ASSERT_TRUE(result.ok) << result.error_message;

  const fem::VolumeElement& bound = result.mesh->elementSet->volumeElements.at(0);
  EXPECT_TRUE(bound.materialAssigned);
  EXPECT_EQ(bound.materialNumber, 30);
  // Material 31 has no entry in conditions. The element stays unassigned, and the import still
  // succeeds.
  EXPECT_FALSE(result.mesh->elementSet->volumeElements.at(1).materialAssigned);

  // The card keeps its own material id 6, although the options map property 1 to 30. The mapped
  // number goes to the element, the card's number to the lookup of MAT cards.
  EXPECT_EQ(result.property_cards.at(1).material_id, 6);
  EXPECT_EQ(result.material_cards.at(6).size(), 2u);  // MAT4 and MAT1 of one material
  EXPECT_EQ(result.material_cards.at(6).at(0).k, 26.0);
  EXPECT_EQ(result.material_cards.at(6).at(0).line, 12);
  const io::BdfImportSummary& s = result.import_summary;
  // All PSOLID cards are counted, including the one no element uses; the property counters below
  // look only at properties 1, 2 and 3 of the elements.
  EXPECT_EQ(s.num_psolid, 3);
  EXPECT_EQ(s.num_mat1, 1);
  EXPECT_EQ(s.num_mat4, 1);
  EXPECT_EQ(s.num_mat5, 1);
  EXPECT_EQ(s.num_material_cards, 3);
  EXPECT_EQ(s.num_properties_with_psolid, 2);     // 1 and 2
  EXPECT_EQ(s.num_properties_without_psolid, 1);  // 3
  EXPECT_EQ(s.num_material_missing, 1);           // PSOLID 2 names material 7
  EXPECT_EQ(s.material_source, "bdf_mat4_isotropic");
  // The importer passes on the chosen material source but leaves this counter and the two analysis
  // maps untouched, even when the source is not "json".
  EXPECT_EQ(s.num_properties_using_json_material, 0);
  EXPECT_TRUE(result.analysis_thermal_conductivity.empty());
  EXPECT_TRUE(result.analysis_material_source.empty());
}

// Many tests here pass no options and so rely on these defaults; a changed default would alter
// what they check.
TEST(BdfThermalMeshImporter, NewResultStartsEmpty) {
  const io::BdfImportResult result;
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.mesh, nullptr);
  EXPECT_EQ(result.import_summary.material_source, "json");
  EXPECT_EQ(result.import_summary.num_grids, 0);
  EXPECT_EQ(result.import_summary.num_warnings, 0);
  const io::BdfImportOptions options;
  EXPECT_TRUE(options.qvol_enabled);
  EXPECT_EQ(options.material_source, "json");
  EXPECT_EQ(options.bdf_material_fallback, "error");
}
