/*
 * Checks how NASTRAN decks load: which cards become which elements, in which node order, and which
 * decks are refused with which text. Each test writes its deck into a scratch directory and loads
 * it through readDeck; refusal wraps the same load and turns the thrown RunRefusal into a code and
 * a text to compare. Many decks are built around the five grids of kGrids, whose text some cases
 * cut by character position. The last two tests also load their deck with the bulk-data importer
 * and compare both meshes as text.
 */
#include "formats/NASTRANMeshReader.h"

#include <gtest/gtest.h>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "formats/BdfImportTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using fem::SurfaceElementType;
using fem::VolumeElementType;

// Initializes the element types before the load, so a test can call it first. A refused deck
// leaves by exception; tests that expect one go through refusal instead.
std::unique_ptr<fem::Mesh> readDeck(const std::string& path) {
  fem::ElementType::initializeElementType();
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::NASTRANMeshReader reader(&file);
  return reader.loadMesh();
}

// The error code and standard-error text of a refused load.
// The code and the line the entry points print for a refused deck.
std::pair<int, std::string> refusal(const std::string& path) {
  try {
    readDeck(path);
  } catch (const utility::RunRefusal& refused) {
    // The message has no line end of its own, so the one added here makes it the full printed
    // line.
    return {refused.code(), std::string(refused.what()) + "\n"};
  }
  // Code 0 with an empty text stands for a deck that loaded, which fails a case expecting code 3.
  return {0, ""};
}

// Each line is 21 characters long with its line end, and the refusal cases count on that: kGrids +
// 21 drops the card of grid 1, and an insert at 42 lands between the cards of grids 2 and 3. A
// change of width here breaks those cases.
const char* kGrids =
    "GRID 1 0 0.0 0.0 0.0\n"
    "GRID,2,0,1.0,0.0,0.0\n"
    "GRID 3 0 0.0 1.0 0.0\n"
    "GRID 4 0 0.0 0.0 1.0\n"
    "GRID 5 0 1.0 1.0 1.0\n";

TEST(NASTRANMeshReader, TetraDeck) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("t.bdf", std::string("SOL 101\nBEGIN BULK\n") + kGrids +
                                      "CTETRA,11,3,4,2,3,1\nENDDATA\n");
  auto mesh = readDeck("t.bdf");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->no_nodes, 5);
  ASSERT_EQ(mesh->no_volumeElements, 1);
  const auto& e = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(e.elementType, &VolumeElementType::TETRA_N4E6);
  EXPECT_EQ(e.id, 11);
  EXPECT_EQ(e.materialNumber, 3);
  // The grids keep the order of the card, 4 2 3 1.
  EXPECT_EQ(e.getNodeIds(), (std::vector<int>{4, 2, 3, 1}));
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[1].x, 1.0);
}

TEST(NASTRANMeshReader, MixedCardsPyramidAndSkippedCards) {
  testsupport::ScratchDir scratch;
  // The CPENTA lists 5 2 3 5 4 1: its first and fourth corners are one grid, so it becomes a
  // pyramid. The CQUAD4 has its fourth grid on the next line without a marker. PSOLID is passed
  // over between element cards, and the GRID behind ENDDATA is not read; inside the bulk data it
  // would break the run of GRID cards and the deck would be refused.
  testsupport::writeFile("m.bdf", std::string("BEGIN BULK\n") + kGrids +
                                      "CPENTA 1 1 5 2 3 5 4 1\n"
                                      "PSOLID 1 1 0\n"
                                      "CQUAD8 2 1 1 2 3 4 5 1 2 3\n"
                                      "CTRIA3 3 2 1 2 3\n"
                                      "CQUAD4 4 2 1 2 5\n3\n"
                                      "ENDDATA\nGRID 9 0 0 0 0\n");
  auto mesh = readDeck("m.bdf");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->no_volumeElements, 1);
  ASSERT_EQ(mesh->no_surfaceElements, 3);
  const auto& p = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(p.elementType, &VolumeElementType::PYRAMID_N5E8);
  EXPECT_EQ(p.getNodeIds(), (std::vector<int>{5, 3, 2, 4, 1}));  // apex first
  // The CQUAD8 as its corner face; its mid-side grids are no nodes of it.
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].elementType, &SurfaceElementType::QUAD_N4E4);
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].elementType, &SurfaceElementType::TRIANGLE_N3E3);
  EXPECT_EQ(mesh->elementSet->surfaceElements[2].elementType, &SurfaceElementType::QUAD_N4E4);
  EXPECT_EQ(mesh->elementSet->surfaceElements[2].getNodeIds(), (std::vector<int>{1, 2, 5, 3}));
}

TEST(NASTRANMeshReader, PyramidCardsPutTheApexFirst) {
  testsupport::ScratchDir scratch;
  // The card gives the base 1 2 5 3 and then the apex 4. Internally the apex moves to the front
  // and the base keeps its order.
  testsupport::writeFile("p.bdf", std::string("BEGIN BULK\n") + kGrids + "CPYRAM 1 1 1 2 5 3 4\nENDDATA\n");
  auto mesh = readDeck("p.bdf");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].elementType, &VolumeElementType::PYRAMID_N5E8);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].getNodeIds(), (std::vector<int>{4, 1, 2, 5, 3}));
}

TEST(NASTRANMeshReader, DecksWithoutBulkGridsOrElementsAreRefusedWithTheirReason) {
  testsupport::ScratchDir scratch;
  // Each deck lacks one of the three parts a deck needs and holds the other two, so only one
  // reason can apply.
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {std::string(kGrids) + "CTETRA 1 1 1 2 3 4\n", "it has no BEGIN BULK line"},
      {"BEGIN BULK\nCTETRA 1 1 1 2 3 4\nENDDATA\n", "it has no GRID card after BEGIN BULK"},
      {std::string("BEGIN BULK\n") + kGrids + "ENDDATA\n", "it has no element card after BEGIN BULK"},
  };
  for (const auto& c : cases) {
    testsupport::writeFile("a.bdf", c.text);
    EXPECT_EQ(refusal("a.bdf"),
              std::make_pair(3, "**** NASTRAN mesh a.bdf is not read: " + c.reason + " ****\n"))
        << c.text;
  }
}

// A blank CP or CD is the basic system, in free field and in 8-column
// fields; numbers in the NASTRAN forms read as their value.
TEST(NASTRANMeshReader, BlankCoordinateSystemsAreZero) {
  testsupport::ScratchDir scratch;
  // The number forms all give 1: 10.0D-1 has D as its exponent letter, while 1.+0 and 1.0-0 have
  // none and the sign starts the exponent. The card of grid 2 depends on its columns: columns 17
  // to 24 are the blank CP field, and if the card were split at blanks instead, 1.0 would be taken
  // for CP.
  testsupport::writeFile("b.bdf",
                         "BEGIN BULK\n"
                         "GRID,1,,0.0,0.0,0.0\n"
                         "GRID    2               1.0     0.0     0.0\n"
                         "GRID,3,,0.0,10.0D-1,0.0,,\n"
                         "GRID    4       0       0.0     0.0     1.+0    \n"
                         "GRID,5,0,1.0,1.0,1.0-0,\n"
                         "CTETRA,1,1,1,2,3,4\nENDDATA\n");
  auto mesh = readDeck("b.bdf");
  ASSERT_NE(mesh, nullptr);
  const double expected[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (int i = 0; i < 5; ++i) {
    const fem::Node& node = mesh->nodeSet->nodes[i];
    EXPECT_EQ(node.id, i + 1);
    // Exact comparison works because 0 and 1 are exact doubles; an error in applying the exponent
    // would show.
    EXPECT_EQ(node.x, expected[i][0]) << i;
    EXPECT_EQ(node.y, expected[i][1]) << i;
    EXPECT_EQ(node.z, expected[i][2]) << i;
  }
}

// Covers broken runs of cards and unreadable fields. A blank coordinate is refused although a
// blank CP reads as 0. The decks with a bad first card append kGrids + 21, so that this card is
// the only one for grid 1.
TEST(NASTRANMeshReader, DecksItCannotReadAreRefused) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string deck, message;
  };
  const std::string tetra = "CTETRA 1 1 1 2 3 4\n";
  // The line that breaks a run is named, a comment line as such.
  const std::string gridRun =
      "; the GRID cards must follow BEGIN BULK directly, with no comment or other line before or between them";
  const std::string elementRun =
      " element cards do not follow the GRID cards directly (other cards may stand between element cards only): ";
  const std::vector<Case> cases = {
      {"BEGIN BULK\n$ comment\n" + std::string(kGrids) + tetra,
       "5 of its 5 GRID cards do not stand in one run right after BEGIN BULK: line 2 is the comment line "
       "\"$ comment\"" + gridRun},
      {"BEGIN BULK\n" + std::string(kGrids).insert(42, "  $ two\r\n") + tetra,
       "3 of its 5 GRID cards do not stand in one run right after BEGIN BULK: line 4 is the comment line "
       "\"  $ two\"" + gridRun},
      {"BEGIN BULK\n" + std::string(kGrids) + tetra + "GRID 6 0 1 1 0\n",
       "1 of its 6 GRID cards do not stand in one run right after BEGIN BULK: line 7 is \"CTETRA 1 1 1 2 3 4\"" +
           gridRun},
      {"BEGIN BULK\n" + std::string(kGrids) + "PSOLID 1 1\n" + tetra, "1" + elementRun + "line 7 is \"PSOLID 1 1\""},
      {"BEGIN BULK\n" + std::string(kGrids) + "$ elements\n" + tetra,
       "1" + elementRun + "line 7 is the comment line \"$ elements\""},
      {"BEGIN BULK\nGRID,1,0,,0.0,0.0\n" + std::string(kGrids + 21) + tetra, "line 2: GRID 1, the field X1 is blank"},
      {"BEGIN BULK\nGRID    1       0               0.0     0.0\n" + std::string(kGrids + 21) + tetra,
       "line 2: GRID 1, the field X1 is blank"},
      {"BEGIN BULK\nGRID 1 0 0.0 0.0 1.-3x\n" + std::string(kGrids + 21) + tetra,
       "field \"1.-3x\" of the card at line 2 is not a real number"},

  };
  for (const Case& c : cases) {
    testsupport::writeFile("r.bdf", c.deck);
    const auto [code, text] = refusal("r.bdf");
    EXPECT_EQ(code, 3) << c.deck;
    EXPECT_EQ(text, "**** NASTRAN mesh r.bdf is not read: " + c.message + " ****\n") << c.deck;
  }
}

// Element cards that list grids past their corners (on their line or on
// lines that continue it: a marker, a blank name field, grids running on)
// are read as their corner elements, said once per card name; a grid only
// such cards list is no node, while one an element uses stays, and so does
// a grid no card names. CTRIA6 and CQUAD8 are read as their corner faces.
TEST(NASTRANMeshReader, SecondOrderCardsAreReadAsTheirCornerElements) {
  testsupport::ScratchDir scratch;
  std::string grids = kGrids;
  for (int id : {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30})
    grids += "GRID," + std::to_string(id) + ",0,0.5,0.5,0.5\n";
  testsupport::writeFile("s.bdf", "BEGIN BULK\n" + grids +                    // lines 1 to 19
                                      "CTETRA,1,1,1,2,3,4,11,12,13,14,15,16\n"  // 20
                                      "$ the next one goes on\n"
                                      "CTETRA,2,1,2,3,4,5,17,18\n"              // 22
                                      "        19      20\n"
                                      "\n"
                                      "CTRIA3,3,11,2,3,22\n"                      // 25
                                      "CTRIA6,4,11,1,2,3,11,12,13\n"              // 26
                                      "CHEXA 5 2 1 2 3 4 5 11 12 13 14 15 16 17 18 19 20 21\n"
                                      "CTRIA6,6,11,1,2,3,11,,13\n"
                                      "ENDDATA\n");
  // The capture has to start before the load. Reading it back ends it, before an assertion can
  // leave the test.
  testing::internal::CaptureStderr();
  const auto mesh = readDeck("s.bdf");
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_NE(mesh, nullptr);
  std::vector<int> ids;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) ids.push_back(mesh->nodeSet->nodes[i].id);
  // Grids 14 to 21 are gone, since they are named only past the corners of a card. Grids 11, 12
  // and 13 are mid-side grids of the first CTETRA but also corners of the CHEXA, so they stay; 22
  // is a corner of the CTRIA3, and no element card names 30.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 11, 12, 13, 22, 30}));
  ASSERT_EQ(mesh->no_volumeElements, 3);
  ASSERT_EQ(mesh->no_surfaceElements, 3);
  const auto& volumes = mesh->elementSet->volumeElements;
  EXPECT_EQ(volumes[0].getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(volumes[1].getNodeIds(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(volumes[2].elementType, &VolumeElementType::HEXA_N8E12);
  EXPECT_EQ(volumes[2].getNodeIds(), (std::vector<int>{1, 2, 3, 4, 5, 11, 12, 13}));
  const auto& surfaces = mesh->elementSet->surfaceElements;
  EXPECT_EQ(surfaces[0].getNodeIds(), (std::vector<int>{2, 3, 22}));
  for (int k : {1, 2}) {
    EXPECT_EQ(surfaces[k].elementType, &SurfaceElementType::TRIANGLE_N3E3);
    EXPECT_EQ(surfaces[k].getNodeIds(), (std::vector<int>{1, 2, 3}));
  }
  // Every element points into the node set it holds.
  for (const auto& e : volumes)
    for (const fem::Node* node : e.nodes) EXPECT_EQ(node, &mesh->nodeSet->nodes[mesh->nodeSet->indexOf(node->id)]);
  const std::string beyond =
      " (the first on this line) list grids beyond their corners: each is read as its first-order corner element, "
      "its mid-side grids are not read, and a grid that only such cards list is no node of the model\n";
  // One warning for each card name, ordered by name and not by line: 27, 20, 26. The line is that
  // of the first such card, and later ones only raise the count.
  EXPECT_EQ(warnings, "WARNING: the NASTRAN mesh s.bdf, line 27: 1 CHEXA cards" + beyond +
                          "WARNING: the NASTRAN mesh s.bdf, line 20: 2 CTETRA cards" + beyond +
                          "WARNING: the NASTRAN mesh s.bdf, line 26: 2 CTRIA6 cards" + beyond);
}

// gmsh's 10-node tetrahedra (free field, continued on marked lines) read as
// the bulk-data importer reads the same deck: the same corner elements on
// the same nodes, no grid of theirs left over.
TEST(NASTRANMeshReader, GmshSecondOrderDeckReadsAsTheImporterReadsIt) {
  testsupport::ScratchDir scratch;
  std::string deck = testsupport::readFile(testsupport::sourcePath("tests/fixtures/box_tet10_free.bdf"));
  // The reader accepts GRID cards only directly after BEGIN BULK, so the line goes right before
  // the first of them.
  deck.insert(deck.find("GRID"), "BEGIN BULK\n");
  testsupport::writeFile("tet10.bdf", deck);
  testing::internal::CaptureStderr();
  const auto mesh = readDeck("tet10.bdf");
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->no_volumeElements, 90);
  EXPECT_NE(warnings.find("90 CTETRA cards (the first on this line) list grids beyond their corners"),
            std::string::npos)
      << warnings;
  // Both readers get the same file, so a difference in the mesh text comes from the reading alone.
  const io::BdfImportResult imported = io::BdfThermalMeshImporter().importFile("tet10.bdf", io::BdfImportOptions());
  ASSERT_TRUE(imported.ok) << imported.error_message;
  EXPECT_EQ(bdftest::meshText(*mesh), bdftest::meshText(*imported.mesh));
}

// gmsh's 8-node hexahedra continue each card on a marked line, where the
// corners 7 and 8 stand: read with their continuations, as the importer
// reads the same deck.
TEST(NASTRANMeshReader, GmshDeckWithContinuationCardsReadsAsTheImporterReadsIt) {
  testsupport::ScratchDir scratch;
  // A free-field line holds eight fields behind the card name. Id and property take two of them,
  // so six grids fit and the last two corners go to the next line.
  std::string deck = testsupport::readFile(testsupport::sourcePath("tests/fixtures/box_hex_free.bdf"));
  deck.insert(deck.find("GRID"), "BEGIN BULK\n");
  testsupport::writeFile("hex.bdf", deck);
  const auto mesh = readDeck("hex.bdf");
  ASSERT_NE(mesh, nullptr);
  const io::BdfImportResult imported = io::BdfThermalMeshImporter().importFile("hex.bdf", io::BdfImportOptions());
  ASSERT_TRUE(imported.ok) << imported.error_message;
  EXPECT_EQ(mesh->no_volumeElements, imported.mesh->no_volumeElements);
  EXPECT_EQ(bdftest::meshText(*mesh), bdftest::meshText(*imported.mesh));
}

}  // namespace
