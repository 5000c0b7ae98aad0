// Files cut short where an interrupted copy or export cuts them: every
// reader is given each cut of a whole file (at every line end and in the
// middle of every line) and must refuse it naming the file, the block and
// the line where the file ends, or read it exactly as the whole file when
// the cut loses nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/io/RunRefusal.h"
#include "formats/BdfThermalMeshImporter.h"
#include "formats/FEMAPMeshReader.h"
#include "formats/NASTRANMeshReader.h"
#include "formats/ORMELMeshReader.h"
#include "tests/TestSupport.h"

namespace {

// What a load gave: a mesh (as text, for comparison), no mesh, or a refusal.
struct Outcome {
  std::string mesh;     // empty: none
  std::string refusal;  // empty: none
  std::string warnings;
};

std::string describe(const fem::Mesh& mesh) {
  std::ostringstream text;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh.nodeSet->nodes[i];
    text << "node " << n.id << " " << n.x << " " << n.y << " " << n.z << "\n";
  }
  auto element = [&](const fem::Element& e) {
    text << "element " << e.id << " " << e.elementType->name;
    for (int id : e.getNodeIds()) text << " " << id;
    text << "\n";
  };
  for (const fem::VolumeElement& e : mesh.elementSet->volumeElements) element(e);
  for (const fem::SurfaceElement& e : mesh.elementSet->surfaceElements) element(e);
  return text.str();
}

template <class Reader>
Outcome load(const std::string& path) {
  fem::ElementType::initializeElementType();
  Outcome outcome;
  testing::internal::CaptureStderr();
  try {
    io::File file(path.c_str(), io::File::TEXT_FILE);
    Reader reader(&file);
    auto mesh = reader.loadMesh();
    if (mesh) outcome.mesh = describe(*mesh);
  } catch (const utility::RunRefusal& refused) {
    EXPECT_EQ(refused.code(), 3);
    outcome.refusal = refused.what();
  }
  outcome.warnings = testing::internal::GetCapturedStderr();
  return outcome;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// Every cut of the whole file: the first k whole lines (k = 1 .. all but
// the last), and the first k lines followed by the first half of line k+1
// (a cut inside a record or a number). line is the number of the file's
// last (possibly partial) line.
struct Cut {
  std::string text;
  int line;
  bool partial;
};

std::vector<Cut> cutsOf(const std::string& whole) {
  const std::vector<std::string> lines = linesOf(whole);
  std::vector<Cut> cuts;
  std::string prefix;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::size_t half = (line.size() - 1) / 2;
    if (half > 0) cuts.push_back({prefix + line.substr(0, half), static_cast<int>(k + 1), true});
    prefix += line;
    if (k + 1 < lines.size()) cuts.push_back({prefix, static_cast<int>(k + 1), false});
  }
  return cuts;
}

const char* kCutShort = ": the file ends inside the block, before its closing -1 line; the mesh file is cut short";

// Two hexahedra sharing a face, the second with its node ids on a
// continuation line, and a quadrilateral on the first one's bottom.
const char* kOrmel =
    "GRID    (I8,3E14.6)\n"                                                                 // 1
    "       1  0.000000e+00  0.000000e+00  0.000000e+00\n"                                  // 2
    "       2  1.000000e+00  0.000000e+00  0.000000e+00\n"                                  // 3
    "       3  1.000000e+00  1.000000e+00  0.000000e+00\n"                                  // 4
    "       4  0.000000e+00  1.000000e+00  0.000000e+00\n"                                  // 5
    "       5  0.000000e+00  0.000000e+00  1.000000e+00\n"                                  // 6
    "       6  1.000000e+00  0.000000e+00  1.000000e+00\n"                                  // 7
    "       7  1.000000e+00  1.000000e+00  1.000000e+00\n"                                  // 8
    "       8  0.000000e+00  1.000000e+00  1.000000e+00\n"                                  // 9
    "       9  0.000000e+00  0.000000e+00  2.000000e+00\n"                                  // 10
    "      10  1.000000e+00  0.000000e+00  2.000000e+00\n"                                  // 11
    "      11  1.000000e+00  1.000000e+00  2.000000e+00\n"                                  // 12
    "      12  0.000000e+00  1.000000e+00  2.000000e+00\n"                                  // 13
    "      -1\n"                                                                            // 14
    "CONC    (8I8)\n"                                                                       // 15
    "       1      308        1       1       2       3       4       5\n"                  // 16
    "       6       7       8\n"                                                            // 17
    "       2      308        1\n"                                                          // 18
    "       5       6       7       8       9      10      11      12\n"                    // 19
    "      30      204        2       4       3       2       1\n"                          // 20
    "      -1\n";                                                                           // 21

TEST(CutMeshFiles, OrmelBlocksCutShortAreRefusedNamingTheLine) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("whole.orm", kOrmel);
  const Outcome whole = load<io::ORMELMeshReader>("whole.orm");
  ASSERT_FALSE(whole.mesh.empty()) << whole.refusal;
  EXPECT_NE(whole.mesh.find("element 2 HEXA_N8E12 5 6 7 8 9 10 11 12"), std::string::npos) << whole.mesh;
  EXPECT_EQ(whole.warnings, "");
  const std::string head = "ERROR: the ORMEL mesh file \"cut.orm\", line ";
  for (const Cut& cut : cutsOf(kOrmel)) {
    testsupport::writeFile("cut.orm", cut.text);
    const Outcome got = load<io::ORMELMeshReader>("cut.orm");
    // Lines 2-13 (and a cut -1 line 14) are inside GRID; 16-20 (and a cut
    // -1 line 21) inside CONC; between them the file holds no element.
    // (A header cut in half still begins with its four letters.)
    const bool inGrid = (cut.line >= 1 && cut.line <= 13) || (cut.line == 14 && cut.partial);
    const bool inConc = (cut.line >= 15 && cut.line <= 20) || (cut.line == 21 && cut.partial);
    const std::string label = "cut at line " + std::to_string(cut.line) + (cut.partial ? " (inside)" : "");
    if (inGrid) {
      EXPECT_EQ(got.refusal, head + std::to_string(cut.line) + ", GRID block" + kCutShort) << label;
    } else if (inConc) {
      EXPECT_EQ(got.refusal, head + std::to_string(cut.line) + ", CONC block" + kCutShort) << label;
    } else {
      EXPECT_EQ(got.refusal, "") << label;
      EXPECT_EQ(got.mesh, "") << label;  // nodes but no element: no mesh
    }
  }
  // Cut after the last -1 line's number: nothing is lost.
  testsupport::writeFile("cut.orm", std::string(kOrmel).substr(0, std::string(kOrmel).size() - 1));
  EXPECT_EQ(load<io::ORMELMeshReader>("cut.orm").mesh, whole.mesh);
}

// An element id given twice is refused whatever the order of the records
// (ascending, descending or neither), naming the repeat met first in the
// file and the line of its first record; distinct ids in descending order
// load.
TEST(CutMeshFiles, OrmelRepeatedElementIdsInAnyOrder) {
  testsupport::ScratchDir scratch;
  std::string nodes = "GRID\n";  // the records start on line 12
  for (int id = 1; id <= 8; ++id)
    nodes += "       " + std::to_string(id) + "  " + std::to_string(id % 2) + ".0  " + std::to_string(id / 2 % 2) +
             ".0  " + std::to_string(id / 4) + ".0\n";
  nodes += "      -1\nCONC\n";
  const auto file = [&](const std::vector<int>& ids) {
    std::string text = nodes;
    for (int id : ids) text += "       " + std::to_string(id) + "      304        1       1       2       3       5\n";
    return text + "      -1\n";
  };
  const std::string head = "ERROR: the ORMEL mesh file \"m.orm\", line ";
  const std::string tail = "; each element needs an id of its own";
  const struct {
    std::vector<int> ids;
    std::string refusal;
  } cases[] = {
      {{5, 4, 3, 2, 1}, ""},
      {{1, 2, 3, 4, 5}, ""},
      {{2, 5, 1, 4, 3}, ""},
      {{5, 4, 3, 3, 1}, head + "15, CONC block: element 3 is given again (first on line 14)" + tail},
      {{1, 2, 2, 3}, head + "14, CONC block: element 2 is given again (first on line 13)" + tail},
      {{3, 1, 2, 1, 3}, head + "15, CONC block: element 1 is given again (first on line 13)" + tail},
      {{4, 3, 2, 1, 4}, head + "16, CONC block: element 4 is given again (first on line 12)" + tail},
  };
  for (const auto& c : cases) {
    testsupport::writeFile("m.orm", file(c.ids));
    const Outcome got = load<io::ORMELMeshReader>("m.orm");
    EXPECT_EQ(got.refusal, c.refusal) << c.ids.front() << "...";
    if (!c.refusal.empty()) continue;
    // Loaded, each element keeps its id and its place in the file.
    std::string ids;
    for (int id : c.ids) ids += "element " + std::to_string(id) + " ";
    std::string described;
    std::istringstream lines(got.mesh);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("element ", 0) == 0) described += line.substr(0, line.find(' ', 8)) + " ";
    EXPECT_EQ(described, ids) << got.mesh;
  }
}

// Ids are read as written or refused: an id past 2^31 - 1 never wraps onto
// another; element codes no type has are warned about with their count.
TEST(CutMeshFiles, OrmelIdsOutOfRangeAndUnknownCodes) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string from, to, refusal, warning;
  };
  const std::string head = "ERROR: the ORMEL mesh file \"m.orm\", line ";
  const std::vector<Case> cases = {
      {"\n       1  0.0", "\n4294967297  0.0", head + "2, GRID block: node id 4294967297 is outside 1 to 2147483647, the ids a mesh can hold", ""},
      {"\n       2  1.0", "\n2147483648  1.0", head + "3, GRID block: node id 2147483648 is outside 1 to 2147483647, the ids a mesh can hold", ""},
      {"       1      308        1       1", "4294967297      308        1       1",
       head + "16, CONC block: element id 4294967297 is outside 1 to 2147483647, the ids a mesh can hold", ""},
      {"       1      308        1       1", "       0      308        1       1",
       head + "16, CONC block: element id 0 is outside 1 to 2147483647, the ids a mesh can hold", ""},
      {"       6       7       8\n", "       6       7 4294967304\n",
       head + "17, CONC block: node id 4294967304 is outside 1 to 2147483647, the ids a mesh can hold", ""},
      // A node line that does not read whole is refused, not dropped (a
      // line without digits is text and skipped).
      {"\n       4  0.0", "\n       4  0.0x", head + "5, GRID block: node 4: its x coordinate \"0.0x00000e+00\" is not a number", ""},
      {"\n      12  0.000000e+00  1.000000e+00  2.000000e+00\n", "\n      12  0.000000e+00  1.000000e+00\n",
       head + "13, GRID block: \"12  0.000000e+00  1.000000e+00\" is no node line; a node line holds an id and three coordinates, blank separated", ""},
      {"\n       9  0.0", "\n       9  abc", head + "10, GRID block: node 9: its x coordinate \"abc00000e+00\" is not a number", ""},
      // A record's first line holds its id, code and property; a shorter
      // line is no record to skip without a word.
      {"       2      308        1\n", "       2      308\n",
       head + "18, CONC block: \"2      308\" is no element record; a record begins with its element id, code and "
              "property id",
       ""},
      {"      30      204        2       4       3       2       1\n",
       "      30      209        2       4       3       2       1\n      31      209        2       1\n", "",
       "WARNING: the ORMEL mesh file \"m.orm\", line 20, CONC block: 2 element records of code 209 (the first on "
       "this line) are not read: no element type of the reader has that code\n"},
  };
  for (const Case& c : cases) {
    std::string text = kOrmel;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    testsupport::writeFile("m.orm", text);
    const Outcome got = load<io::ORMELMeshReader>("m.orm");
    EXPECT_EQ(got.refusal, c.refusal) << c.to;
    EXPECT_EQ(got.warnings, c.warning) << c.to;
  }
}

std::string femapNode(int id, int x, int y, int z) {
  return std::to_string(id) + ",0,0,1,46,0,0,0,0,0,0," + std::to_string(x) + ".," + std::to_string(y) + ".," +
         std::to_string(z) + ".,0,\n";
}

std::string femapTetra(int id, int topology, int a, int b, int c, int d) {
  return std::to_string(id) + ",124,1,25," + std::to_string(topology) + ",1,0,0,\n" + std::to_string(a) + "," +
         std::to_string(b) + "," + std::to_string(c) + ",0," + std::to_string(d) +
         ",0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0.,0.,0.,\n0.,0.,0.,\n0.,0.,0.,\n"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n";
}

// Header lines 1-5, node block 6-13 (nodes on 8-12), element block 14-30
// (records on 16-22 and 23-29).
std::string femapFile(int secondTopology = 6) {
  return std::string("   -1\n   100\n<NULL>\n4.41,\n   -1\n") + "   -1\n   403\n" + femapNode(1, 0, 0, 0) +
         femapNode(2, 1, 0, 0) + femapNode(3, 0, 1, 0) + femapNode(4, 0, 0, 1) + femapNode(5, 1, 1, 1) +
         "   -1\n   -1\n   404\n" + femapTetra(1, 6, 1, 2, 3, 4) + femapTetra(2, secondTopology, 2, 3, 4, 5) +
         "   -1\n";
}

TEST(CutMeshFiles, FemapBlocksCutShortAreRefusedNamingTheLine) {
  testsupport::ScratchDir scratch;
  const std::string wholeText = femapFile();
  testsupport::writeFile("whole.neu", wholeText);
  const Outcome whole = load<io::FEMAPMeshReader>("whole.neu");
  ASSERT_FALSE(whole.mesh.empty()) << whole.refusal;
  EXPECT_NE(whole.mesh.find("element 2 TETRA_N4E6 2 3 4 5"), std::string::npos) << whole.mesh;
  const std::string head = "ERROR: the FEMAP mesh file \"cut.neu\", line ";
  for (const Cut& cut : cutsOf(wholeText)) {
    testsupport::writeFile("cut.neu", cut.text);
    const Outcome got = load<io::FEMAPMeshReader>("cut.neu");
    const std::string label = "cut at line " + std::to_string(cut.line) + (cut.partial ? " (inside)" : "");
    // A block is open once its id line (7: 403, 15: 404) is read whole, up
    // to its closing -1 line (13, 30) read whole.
    const bool inNodes = (cut.line == 7 && !cut.partial) || (cut.line > 7 && cut.line < 13) ||
                         (cut.line == 13 && cut.partial);
    const bool inElements = (cut.line == 15 && !cut.partial) || (cut.line > 15 && cut.line < 30) ||
                            (cut.line == 30 && cut.partial);
    if (inNodes) {
      EXPECT_EQ(got.refusal, head + std::to_string(cut.line) + ", block 403" + kCutShort) << label;
    } else if (inElements) {
      EXPECT_EQ(got.refusal, head + std::to_string(cut.line) + ", block 404" + kCutShort) << label;
    } else {
      EXPECT_EQ(got.refusal, "") << label;
      EXPECT_EQ(got.mesh, "") << label;
    }
  }
  testsupport::writeFile("cut.neu", wholeText.substr(0, wholeText.size() - 1));
  EXPECT_EQ(load<io::FEMAPMeshReader>("cut.neu").mesh, whole.mesh);
  // A block of another kind after the mesh, cut short, is refused as well.
  testsupport::writeFile("cut.neu", wholeText + "   -1\n   601\n1,2,3,\n");
  EXPECT_EQ(load<io::FEMAPMeshReader>("cut.neu").refusal, head + "33, block 601" + kCutShort);

  // A topology no element type has is dropped with a warning.
  testsupport::writeFile("t.neu", femapFile(99));
  const Outcome dropped = load<io::FEMAPMeshReader>("t.neu");
  EXPECT_EQ(dropped.warnings,
            "WARNING: the FEMAP mesh file \"t.neu\", line 23, block 404: 1 element records of topology 99 (the "
            "first on this line) are not read: no element type of the reader has that topology\n");
  // Ids as written, never wrapped.
  std::string wrapped = femapFile();
  wrapped.replace(wrapped.find("2,3,0,4"), 1, "4294967298");
  testsupport::writeFile("w.neu", wrapped);
  EXPECT_EQ(load<io::FEMAPMeshReader>("w.neu").refusal,
            "ERROR: the FEMAP mesh file \"w.neu\", line 17, block 404: node id 4294967298 is outside 0 to "
            "2147483647, the ids a mesh can hold");
}

// A FEMAP element record's ids are read as written: a second record of one
// element id, or a property id past the int range, ends the load naming the
// record's line instead of hiding an element or clamping onto another
// material.
TEST(CutMeshFiles, FemapRepeatedElementIdsAndWrappingPropertiesAreRefused) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string from, to, reason;
  };
  const std::vector<Case> cases = {
      {"2,124,1,25,", "1,124,1,25,",
       "line 23, block 404: element 1 is given again (first on line 16); each element needs an id of its own"},
      {"2,124,1,25,", "2,124,4294967297,25,",
       "line 23, block 404: property id 4294967297 is outside 0 to 2147483647, the ids a mesh can hold"},
      {"2,124,1,25,", "2,124,-3,25,",
       "line 23, block 404: property id -3 is outside 0 to 2147483647, the ids a mesh can hold"},
  };
  for (const Case& c : cases) {
    std::string text = femapFile();
    text.replace(text.find(c.from), c.from.size(), c.to);
    testsupport::writeFile("r.neu", text);
    EXPECT_EQ(load<io::FEMAPMeshReader>("r.neu").refusal, "ERROR: the FEMAP mesh file \"r.neu\", " + c.reason)
        << c.to;
  }
}

const char* kDeck =
    "BEGIN BULK\n"             // 1
    "GRID,1,0,0.0,0.0,0.0\n"   // 2
    "GRID,2,0,1.0,0.0,0.0\n"   // 3
    "GRID,3,0,0.0,1.0,0.0\n"   // 4
    "GRID,4,0,0.0,0.0,1.0\n"   // 5
    "GRID,5,0,1.0,1.0,1.0\n"   // 6
    "CTETRA,1,1,1,2,3,4\n"     // 7
    "CTETRA,2,1,2,3,4,5\n"     // 8
    "ENDDATA\n";               // 9

TEST(CutMeshFiles, NastranDeckWithoutEnddataIsWarnedAndACutCardRefused) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("whole.bdf", kDeck);
  const Outcome whole = load<io::NASTRANMeshReader>("whole.bdf");
  ASSERT_FALSE(whole.mesh.empty()) << whole.refusal;
  EXPECT_EQ(whole.warnings, "");
  for (const Cut& cut : cutsOf(kDeck)) {
    testsupport::writeFile("cut.bdf", cut.text);
    const Outcome got = load<io::NASTRANMeshReader>("cut.bdf");
    const std::string label = "cut at line " + std::to_string(cut.line) + (cut.partial ? " (inside)" : "");
    if (cut.line < 7) {
      EXPECT_EQ(got.mesh, "") << label;  // no element card: refused as no mesh, or as a cut card
      continue;
    }
    if (cut.partial && cut.line < 9) {
      const std::vector<std::string> lines = linesOf(kDeck);
      const std::string name = lines[cut.line - 1].substr(0, lines[cut.line - 1].find(','));
      EXPECT_EQ(got.refusal, "**** NASTRAN mesh cut.bdf is not read: line " + std::to_string(cut.line) +
                                 ": the file ends inside the " + name +
                                 " card, in the middle of its fields; the deck is cut short ****")
          << label;
      continue;
    }
    if (cut.line == 9) {  // "END" does not end the bulk data: the deck lacks its ENDDATA line
      EXPECT_EQ(got.refusal, "**** NASTRAN mesh cut.bdf is not read: line 9: the file ends inside the END card, "
                             "in the middle of its fields; the deck is cut short ****")
          << label;
      continue;
    }
    EXPECT_EQ(got.refusal, "") << label;
    EXPECT_EQ(got.warnings, "WARNING: the NASTRAN mesh cut.bdf, line " + std::to_string(cut.line) +
                                ": the deck ends without its ENDDATA line; it may be cut short, and only the "
                                "cards up to this line are read\n")
        << label;
  }
}

TEST(CutMeshFiles, NastranCoordinateSystemsRepeatedAndWrappingIdsAreRefused) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string from, to, reason;
  };
  const std::vector<Case> cases = {
      {"GRID,3,0,0.0,1.0,0.0", "GRID,3,3,0.0,1.0,0.0",
       "line 4: GRID 3 gives coordinate system CP 3; coordinate systems are not read, so CP and CD must be 0 or blank"},
      {"GRID,3,0,0.0,1.0,0.0", "GRID,3,0,0.0,1.0,0.0,2",
       "line 4: GRID 3 gives coordinate system CD 2; coordinate systems are not read, so CP and CD must be 0 or blank"},
      {"CTETRA,2,1,2,3,4,5", "CTETRA,1,1,2,3,4,5",
       "line 8: element 1 is given again (first on line 7); each element needs an id of its own"},
      {"GRID,5,0", "GRID,4294967301,0",
       "line 6: GRID id 4294967301 is outside 1 to 2147483647, the ids a mesh can hold"},
      {"CTETRA,2,1,2,3,4,5", "CTETRA,2147483648,1,2,3,4,5",
       "line 8: CTETRA: element id 2147483648 is outside 1 to 2147483647, the ids a mesh can hold"},
  };
  for (const Case& c : cases) {
    std::string text = kDeck;
    text.replace(text.find(c.from), c.from.size(), c.to);
    testsupport::writeFile("m.bdf", text);
    EXPECT_EQ(load<io::NASTRANMeshReader>("m.bdf").refusal, "**** NASTRAN mesh m.bdf is not read: " + c.reason + " ****")
        << c.to;
  }
  // CD given as 0 is the basic system.
  std::string zero = kDeck;
  zero.replace(zero.find("GRID,3,0,0.0,1.0,0.0"), 20, "GRID,3,0,0.0,1.0,0.0,0");
  testsupport::writeFile("z.bdf", zero);
  EXPECT_EQ(load<io::NASTRANMeshReader>("z.bdf").refusal, "");
  // CQUAD8 cards are read as their corner faces: said once, with their count.
  std::string quads = kDeck;
  quads.replace(quads.find("ENDDATA"), 7, "CQUAD8,9,1,1,2,3,4,5,6,7,8\nCQUAD8,10,1,1,2,3,4,5,6,7,8\nENDDATA");
  testsupport::writeFile("q.bdf", quads);
  const Outcome dropped = load<io::NASTRANMeshReader>("q.bdf");
  EXPECT_EQ(dropped.refusal, "");
  EXPECT_EQ(dropped.warnings,
            "WARNING: the NASTRAN mesh q.bdf, line 9: 2 CQUAD8 cards (the first on this line) list grids beyond their "
            "corners: each is read as its first-order corner element, its mid-side grids are not read, and a grid "
            "that only such cards list is no node of the model\n");
}

// The bulk-data importer: whole lines lost at the end give a warning that
// the summary counts; a card cut inside its fields is refused.
const char* kBulk =
    "BEGIN BULK\n"                                      // 1
    "GRID,1,,0.0,0.0,0.0\n"                             // 2
    "GRID,2,,1.0,0.0,0.0\n"                             // 3
    "GRID,3,,0.0,1.0,0.0\n"                             // 4
    "GRID,4,,0.0,0.0,1.0\n"                             // 5
    "GRID,5,,1.0,1.0,1.0\n"                             // 6
    "CTETRA,1,1,1,2,3,4\n"                              // 7
    "CTETRA,2,1,2,3,4,5\n"                              // 8
    "QVOL,1,1000.0,,1\n"                                // 9
    "CHEXA,3,1,1,2,3,4,5,6,+\n"                         // 10
    "+,7,8\n"                                           // 11
    "GRID,6,,1.0,0.0,1.0\n"                             // 12
    "GRID,7,,1.0,1.0,2.0\n"                             // 13
    "GRID,8,,0.0,1.0,2.0\n"                             // 14
    "QVOL,1,1000.0,,2\n"                                // 15
    "ENDDATA\n";                                        // 16

TEST(CutMeshFiles, BulkDataCutShortIsWarnedOrRefused) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("whole.bdf", kBulk);
  const io::BdfImportResult whole = io::BdfThermalMeshImporter().importFile("whole.bdf", io::BdfImportOptions());
  ASSERT_TRUE(whole.ok) << whole.error_message;
  EXPECT_TRUE(whole.warnings.empty());
  EXPECT_EQ(whole.import_summary.num_qvol_elements, 2);
  for (const Cut& cut : cutsOf(kBulk)) {
    // Whole-line cuts before line 14 leave the hexahedron's grids undefined,
    // which is refused as such.
    if (cut.line < 12 || (cut.line < 14 && !cut.partial)) continue;
    testsupport::writeFile("cut.bdf", cut.text);
    const io::BdfImportResult got = io::BdfThermalMeshImporter().importFile("cut.bdf", io::BdfImportOptions());
    const std::string label = "cut at line " + std::to_string(cut.line) + (cut.partial ? " (inside)" : "");
    const std::string line = std::to_string(cut.line);
    if (cut.partial) {
      const std::string last = cut.text.substr(cut.text.rfind('\n') + 1);
      const std::string name = last.substr(0, last.find(','));
      EXPECT_FALSE(got.ok) << label;
      EXPECT_EQ(got.error_message, "the deck cut.bdf, line " + line + ": the file ends inside the " + name +
                                       " card (begun on line " + line +
                                       "), in the middle of its fields; the deck is cut short")
          << label;
      continue;
    }
    ASSERT_TRUE(got.ok) << label << ": " << got.error_message;
    std::vector<std::string> expected;
    expected.push_back("the deck cut.bdf ends at line " + line +
                       " without its ENDDATA line; it may be cut short, and only the cards up to its end are read");
    EXPECT_EQ(got.warnings, expected) << label;
    EXPECT_EQ(got.import_summary.num_warnings, static_cast<int>(expected.size())) << label;
    EXPECT_EQ(got.import_summary.num_qvol_elements, cut.line >= 15 ? 2 : 1) << label;
  }
  // Cut between a card's line and its continuation: the card is refused.
  const std::string head = std::string(kBulk).substr(0, std::string(kBulk).find("+,7,8"));
  testsupport::writeFile("c.bdf", head);
  const io::BdfImportResult cutCard = io::BdfThermalMeshImporter().importFile("c.bdf", io::BdfImportOptions());
  EXPECT_FALSE(cutCard.ok);
  EXPECT_EQ(cutCard.error_message,
            "the deck c.bdf, line 10: the file ends inside the CHEXA card (begun on line 10), in the middle of its "
            "fields; the deck is cut short");
}

TEST(CutMeshFiles, BulkDataGridDisplacementSystemAndWrappingIdsAreRefused) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string from, to, message;
  };
  const std::vector<Case> cases = {
      {"GRID,3,,0.0,1.0,0.0", "GRID,3,,0.0,1.0,0.0,4",
       "GRID 3 gives the displacement coordinate system CD 4; coordinate systems are not read, so CD must be 0 or "
       "blank."},
      {"GRID,3,,0.0,1.0,0.0", "GRID,4294967299,,0.0,1.0,0.0",
       "failed to parse GRID card: GRID id 4294967299 is outside 1 to 2147483647, the ids a mesh can hold."},
      {"GRID,3,,0.0,1.0,0.0", "GRID,0,,0.0,1.0,0.0",
       "failed to parse GRID card: GRID id 0 is outside 1 to 2147483647, the ids a mesh can hold."},
      {"CTETRA,2,1", "CTETRA,2147483649,1",
       "failed to parse CTETRA card: CTETRA: element id 2147483649 is outside 1 to 2147483647, the ids a mesh can "
       "hold."},
  };
  for (const Case& c : cases) {
    std::string text = kBulk;
    text.replace(text.find(c.from), c.from.size(), c.to);
    testsupport::writeFile("m.bdf", text);
    const io::BdfImportResult got = io::BdfThermalMeshImporter().importFile("m.bdf", io::BdfImportOptions());
    EXPECT_FALSE(got.ok) << c.to;
    EXPECT_EQ(got.error_message, c.message) << c.to;
  }
}

}  // namespace
