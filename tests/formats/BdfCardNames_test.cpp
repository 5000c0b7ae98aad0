// Every card of a deck is read, or named in a warning with its count and
// line, by both NASTRAN routes: a generated table of every card name each
// route knows, as written, lengthened (read as the card, warned naming
// both) and misspelt (not read, warned).
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/VolumeElementType.h"
#include "core/io/RunRefusal.h"
#include "formats/BdfCardLayout.h"
#include "formats/BdfImportTestSupport.h"
#include "formats/NASTRANMeshReader.h"
#include "tests/TestSupport.h"

namespace {

// The cards each route reads, as the formats' documentation lists them.
const std::set<std::string> kMeshRouteCards = {"GRID",     "CTETRA",  "CPENTA", "CHEXA",  "CPYRAM", "CPYRA",
                                               "CPYRAM13", "CPYRA13", "CTRIA3", "CTRIA6", "CQUAD4", "CQUAD8"};
const std::set<std::string> kImportCards = {"GRID",    "CTETRA", "CPENTA", "CHEXA", "CPYRAM", "CPYRA", "CPYRAM13",
                                            "CPYRA13", "PSOLID", "MAT1",   "MAT4",  "MAT5",   "QVOL"};
// How many grids each element card must give.
int requiredGrids(const std::string& card) {
  if (card == "CTETRA" || card == "CQUAD4" || card == "CQUAD8") return 4;
  if (card == "CPENTA") return 6;
  if (card == "CHEXA") return 8;
  if (card == "CPYRAM" || card == "CPYRA") return 5;
  if (card == "CPYRAM13" || card == "CPYRA13") return 13;
  if (card == "CTRIA3" || card == "CTRIA6") return 3;
  return 0;
}

// The fields after the name of a sound card of `card`.
std::string bodyOf(const std::string& card) {
  if (const int grids = requiredGrids(card)) {
    std::string body = ",7,1";
    for (int g = 1; g <= grids; ++g) body += "," + std::to_string(g);
    return body;
  }
  if (card == "GRID") return ",99,,0.,0.,0.";
  if (card == "PSOLID") return ",1,1";
  if (card.compare(0, 3, "MAT") == 0) return ",1,20.";
  if (card == "QVOL") return ",1,5.0,,100";
  return ",1";
}

struct Case {
  std::string written;  // the name field
  std::string card;     // the card it is read as; empty for none
};

// Every card name as written, with "X" and "10" after it, and without its
// last letter where that names no card of the table; and the names users
// have written.
std::vector<Case> cases() {
  std::set<std::string> names = kMeshRouteCards;
  names.insert(kImportCards.begin(), kImportCards.end());
  std::vector<Case> table;
  const auto cardOf = [&](const std::string& written) {
    std::string best;
    for (const std::string& name : names)
      if (written.compare(0, name.size(), name) == 0 && name.size() > best.size()) best = name;
    return best;
  };
  for (const std::string& name : names) {
    table.push_back({name, name});
    table.push_back({name + "X", name});
    table.push_back({name + "10", name});
    const std::string shorter = name.substr(0, name.size() - 1);
    if (names.count(shorter) == 0) table.push_back({shorter, cardOf(shorter)});
  }
  for (const char* written : {"CTETR", "CTRIAR", "CQUADR", "GRIDS", "GRIDB", "MAT10", "MAT11", "CTETRAR"})
    table.push_back({written, std::string(written) == "CTETRAR" ? "CTETRA" : ""});
  return table;
}

// A deck of 13 grids and one tetrahedron (element 100), the card on line 16.
std::string deckWith(const Case& c) {
  std::string deck = "BEGIN BULK\n";
  for (int g = 1; g <= 13; ++g)
    deck += "GRID," + std::to_string(g) + ",," + std::to_string(g % 2) + ".," + std::to_string(g / 2 % 2) + ".," +
            std::to_string(g / 4) + ".\n";
  deck += "CTETRA,100,1,1,2,4,5\n";
  deck += c.written + bodyOf(c.card.empty() ? c.written : c.card) + "\n";
  return deck + "ENDDATA\n";
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(BdfCardNames, TheTableReadsANameAsTheLongestCardItBeginsWith) {
  for (const Case& c : cases()) {
    const io::BdfCardName read = io::readBdfCardName(c.written);
    if (c.card.empty()) {
      EXPECT_EQ(read.card, nullptr) << c.written;
      continue;
    }
    ASSERT_NE(read.card, nullptr) << c.written;
    EXPECT_EQ(read.name(), c.card) << c.written;
    EXPECT_EQ(read.lengthened(), c.written != c.card) << c.written;
  }
}

TEST(BdfCardNames, TheImportReadsEveryCardOrNamesItWithItsCountAndLine) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  for (const Case& c : cases()) {
    const io::BdfImportResult result = bdftest::importText(deckWith(c));
    ASSERT_TRUE(result.ok) << c.written << ": " << result.error_message;
    const bool read = !c.card.empty() && kImportCards.count(c.card) != 0;
    if (!read) {
      EXPECT_TRUE(contains(result.warnings, "unsupported BDF card skipped: " + c.written + " (1 card, on line 16)"))
          << c.written << ": " << testing::PrintToString(result.warnings);
      EXPECT_EQ(result.import_summary.num_elements_total, 1) << c.written;
      continue;
    }
    const bool element = requiredGrids(c.card) > 0;
    EXPECT_EQ(result.import_summary.num_elements_total, element ? 2 : 1) << c.written;
    const bool material = c.card.compare(0, 3, "MAT") == 0;
    const std::string warning =
        "the deck deck.bdf: " + c.written + " is read as " + c.card + ", the card its name begins with" +
        (material ? " (the digits after " + c.card + " lead the material id)" : std::string()) +
        " (1 card, on line 16)";
    if (c.written != c.card) {
      EXPECT_TRUE(contains(result.warnings, warning)) << c.written << ": " << testing::PrintToString(result.warnings);
      continue;
    }
    for (const std::string& w : result.warnings) {
      if (w.find("list grids beyond") != std::string::npos) continue;
      EXPECT_EQ(w.find(" " + c.written + " "), std::string::npos) << w;
    }
  }
}

TEST(BdfCardNames, TheMeshRouteReadsEveryCardOrNamesItWithItsCountAndLine) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  for (const Case& c : cases()) {
    // A GRID card read stands in the run of GRID cards the route takes.
    if (c.card == "GRID") continue;
    testsupport::writeFile("deck.bdf", deckWith(c));
    io::File file("deck.bdf", io::File::TEXT_FILE);
    io::NASTRANMeshReader reader(&file);
    testing::internal::CaptureStderr();
    std::unique_ptr<fem::Mesh> mesh;
    try {
      mesh = reader.loadMesh();
    } catch (const utility::RunRefusal& refused) {
      testing::internal::GetCapturedStderr();
      ADD_FAILURE() << c.written << ": " << refused.what();
      continue;
    }
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_NE(mesh, nullptr) << c.written;
    const bool read = !c.card.empty() && kMeshRouteCards.count(c.card) != 0;
    const std::string where = "WARNING: the NASTRAN mesh deck.bdf, line 16: 1 " + c.written + " card (on this line) is ";
    EXPECT_EQ(mesh->no_volumeElements + mesh->no_surfaceElements, read ? 2 : 1) << c.written;
    if (!read) {
      const std::string why = c.card.empty() ? "not read: no card this route reads has that name"
                                             : "not read: this route reads the mesh alone";
      EXPECT_NE(warnings.find(where + why), std::string::npos) << c.written << ": " << warnings;
    } else if (c.written != c.card) {
      EXPECT_NE(warnings.find(where + "read as " + c.card + ", the card its name begins with\n"), std::string::npos)
          << c.written << ": " << warnings;
    } else {
      EXPECT_EQ(warnings.find(" " + c.written + " card"), std::string::npos) << warnings;
    }
  }
}
