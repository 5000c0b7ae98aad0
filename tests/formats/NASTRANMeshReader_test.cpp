#include "formats/NASTRANMeshReader.h"

#include <gtest/gtest.h>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "tests/TestSupport.h"

namespace {

using fem::SurfaceElementType;
using fem::VolumeElementType;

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
    return {refused.code(), std::string(refused.what()) + "\n"};
  }
  return {0, ""};
}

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
  EXPECT_EQ(e.getNodeIds(), (std::vector<int>{4, 2, 3, 1}));
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[1].x, 1.0);
}

TEST(NASTRANMeshReader, MixedCardsPyramidAndSkippedCards) {
  testsupport::ScratchDir scratch;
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
  ASSERT_EQ(mesh->no_surfaceElements, 2);
  const auto& p = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(p.elementType, &VolumeElementType::PYRAMID_N5E8);
  EXPECT_EQ(p.getNodeIds(), (std::vector<int>{5, 3, 2, 4, 1}));  // apex first
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].elementType, &SurfaceElementType::TRIANGLE_N3E3);
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].elementType, &SurfaceElementType::QUAD_N4E4);
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].getNodeIds(), (std::vector<int>{1, 2, 5, 3}));
}

TEST(NASTRANMeshReader, PyramidCardsPutTheApexFirst) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("p.bdf", std::string("BEGIN BULK\n") + kGrids + "CPYRAM 1 1 1 2 5 3 4\nENDDATA\n");
  auto mesh = readDeck("p.bdf");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].elementType, &VolumeElementType::PYRAMID_N5E8);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].getNodeIds(), (std::vector<int>{4, 1, 2, 5, 3}));
}

TEST(NASTRANMeshReader, DecksWithoutBulkGridsOrElementsAreRefusedWithTheirReason) {
  testsupport::ScratchDir scratch;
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
    EXPECT_EQ(node.x, expected[i][0]) << i;
    EXPECT_EQ(node.y, expected[i][1]) << i;
    EXPECT_EQ(node.z, expected[i][2]) << i;
  }
}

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
      {"BEGIN BULK\nGRID,1,0,,0.0,0.0\n" + std::string(kGrids + 21) + tetra,
       "line 2 has an empty field; only free-field cards with every field given are read"},
      {"BEGIN BULK\nGRID    1       0               0.0     0.0\n" + std::string(kGrids + 21) + tetra,
       "line 2 has an empty field; only free-field cards with every field given are read"},
      {"BEGIN BULK\n" + std::string(kGrids) + "CHEXA,1,1,1,2,3,4,5,1,+E1\n+E1,2,3\n",
       "field \"+E1\" of the card at line 7 is not an integer (continuation cards are not read)"},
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

TEST(NASTRANMeshReader, GmshDeckWithContinuationCardsIsRefused) {
  const auto [code, text] = refusal(testsupport::sourcePath("tests/fixtures/box_hex_free_thermal.bdf"));
  EXPECT_EQ(code, 3);
  EXPECT_NE(text.find("is not read"), std::string::npos) << text;
}

}  // namespace
