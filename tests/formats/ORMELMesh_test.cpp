/*
 * Checks the ORMEL text format from both sides: meshes are written and read back, hand-written
 * files are loaded, and the line parsers are compared with the C library on random input. The file
 * tests go through readOrmel and writeOrmel, and the writer is closed before a reader opens the
 * same name. A load that yields no mesh gives null, so the result is checked before use. Tests
 * that load hand-written text initialize the element types themselves. The three parser tests at
 * the end touch no file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/io/Error.h"
#include "formats/ORMELMeshReader.h"
#include "formats/ORMELMeshWriter.h"
#include "tests/TestSupport.h"
#include "tests/formats/ElementMeshes.h"
#include "tests/formats/MeshCompare.h"

namespace {

using fem::SurfaceElementType;
using fem::VolumeElementType;

// Gives null for a missing file or a record cut short. An element that names an unknown node is
// another matter: the reader then throws RunRefusal, which passes through here.
std::unique_ptr<fem::Mesh> readOrmel(const std::string& path) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::ORMELMeshReader reader(&file);
  return reader.loadMesh();
}

// True only if both the write and the close succeed; after a failed write the close is skipped.
// The close belongs to the result because tests read the same file back right away.
bool writeOrmel(const std::string& path, fem::Mesh* mesh) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::ORMELMeshWriter writer(&file);
  return writer.writeMesh(mesh) && writer.close();
}

// The type an ORMEL record of the written type comes back as; null when
// the format keeps no element of it (code 102 lines are read past).
const fem::ElementType* ormelReadType(const fem::ElementType* t) {
  // Several written types come back as one type, so a round trip is not expected to keep the type
  // of these.
  if (t == &VolumeElementType::HEXA_N20E12 || t == &VolumeElementType::HEXA_N27E54)
    return &VolumeElementType::HEXA_N20E36;
  if (t == &SurfaceElementType::QUAD_N8E10 || t == &SurfaceElementType::QUAD_N9E12)
    return &SurfaceElementType::QUAD_N8E4;
  if (t == &SurfaceElementType::LINE_N2E1) return nullptr;
  return t;
}

TEST(ORMELMesh, EveryTypeRoundTrips) {
  testsupport::ScratchDir scratch;
  for (const auto& c : formatstest::allTypes()) {
    auto mesh = formatstest::singleElementMesh(c);
    ASSERT_TRUE(writeOrmel("m.orm", mesh.get()));
    auto back = readOrmel("m.orm");
    const fem::ElementType* expected = ormelReadType(c.type);
    if (expected == nullptr) {
      // The line element is the only element of its mesh. With its record read past none is left,
      // and the reader then gives no mesh.
      EXPECT_EQ(back, nullptr) << c.type->name;
      continue;
    }
    ASSERT_NE(back, nullptr) << c.type->name;
    // Coordinates are written with seven significant digits, which rounds by at most 5e-7 of the
    // value, so 1e-6 is wide enough. Node sets are compared in full: nodes that the returned
    // element no longer lists must still come back. A failed assertion in the helper leaves only
    // the helper, and the loop goes on with the next type.
    formatstest::expectSameSingleElementMesh(*mesh, *back, expected, 1e-6, c.type->name);
  }
}

TEST(ORMELMesh, QuadraticHexahedronRecordLayout) {
  testsupport::ScratchDir scratch;
  auto mesh = formatstest::singleElementMesh(formatstest::allTypes()[2]);  // HEXA_N20E36
  ASSERT_TRUE(writeOrmel("h.orm", mesh.get()));
  // The first record line holds id 7, code 320, property 5 and five nodes; three more lines of
  // five make up the 20. The second node written is internal node 9, with id 10 + 3 * 8 = 34.
  const std::string text = testsupport::readFile("h.orm");
  // Internal node k has id 10 + 3 (k - 1); ORMEL order 1 9 2 16 3 10 4 13 17 18 19 20 5 12 6 15 7 11 8 14.
  const std::string record =
      "CONC    (8I8)\n"
      "       7      320        5       10      34      13      55      16\n"
      "      37      19      46      58      61\n"
      "      64      67      22      43      25\n"
      "      52      28      40      31      49\n"
      "      -1\n";
  EXPECT_NE(text.find(record), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, 20), "GRID    (I8,3E14.6)\n");
  // Node 67 is internal node 20, from 10 + 3 * 19. Each coordinate fills 15 characters, while the
  // longest text of this form, such as -1.750000e+100, takes 14. A blank therefore parts the
  // fields, as parseNodeLine needs.
  EXPECT_NE(text.find("\n      67   6.000000e-01  -1.750000e+00   5.000000e-01\n"), std::string::npos);
}

TEST(ORMELMesh, ContinuationCommasAndNodeOrderAreAccepted) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  // The nodes stand in falling order with a line of text among them, which is passed over. Element
  // 1 spreads its record over three lines, and reading goes on until the four nodes of code 304
  // are there. Element 2 has commas in place of columns. Record 3 has code 102 and adds no surface
  // element.
  testsupport::writeFile("t.orm",
                         "GRID    (I8,3E14.6)\n"
                         "       4 0.0 0.0 1.0\n"
                         "       3 0.0 1.0 0.0\n"
                         "no numbers on this line\n"
                         "       2 1.0 0.0 0.0\n"
                         "       1 0.0 0.0 0.0\n"
                         "      -1\n"
                         "CONC    (8I8)\n"
                         "       1      304        2\n"
                         "       1       2\n"
                         "       3       4\n"
                         "2,304,2,1,2,3,4\n"
                         "       3      102        0       1       2\n"
                         "      -1\n");
  auto mesh = readOrmel("t.orm");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->nodeSet->no_nodes, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh->nodeSet->nodes[i].id, i + 1);
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[3].z, 1.0);
  ASSERT_EQ(mesh->elementSet->no_volumeElements(), 2);
  EXPECT_EQ(mesh->elementSet->no_surfaceElements(), 0);
  for (const auto& e : mesh->elementSet->volumeElements) {
    EXPECT_EQ(e.elementType, &VolumeElementType::TETRA_N4E6);
    EXPECT_EQ(e.getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(e.materialNumber, 2);
  }
}

// The mesh of the file, which holds the nodes 1 to `nodes` (sorted by id
// whatever their order in the file); null when it does not.
std::unique_ptr<fem::Mesh> meshWithNodes(const std::string& path, int nodes) {
  auto mesh = readOrmel(path);
  if (mesh == nullptr || mesh->no_nodes != nodes) {
    // An ASSERT macro returns without a value and so cannot be used in this function. The failure
    // is recorded here, and null tells the caller to stop.
    ADD_FAILURE() << path << ": no mesh of " << nodes << " nodes";
    return nullptr;
  }
  for (int i = 0; i < nodes; ++i) EXPECT_EQ(mesh->nodeSet->nodes[i].id, i + 1) << path;
  return mesh;
}

TEST(ORMELMesh, EverySectionIsKept) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  // Element 1 names node 4, which only the second GRID block defines, and element 2 takes nodes
  // from both blocks. So ids can be matched to nodes only once the later blocks are read, and a
  // second block must add to the first, not replace it.
  testsupport::writeFile("s.orm",
                         "GRID\n       1 0 0 0\n       2 1 0 0\n       3 0 1 0\n      -1\n"
                         "CONC\n       1      304        1       1       2       3       4\n      -1\n"
                         "GRID\n       4 0 0 1\n       5 1 1 1\n      -1\n"
                         "CONC\n       2      304        1       2       3       4       5\n      -1\n");
  auto mesh = meshWithNodes("s.orm", 5);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->no_volumeElements, 2);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(mesh->elementSet->volumeElements[1].getNodeIds(), (std::vector<int>{2, 3, 4, 5}));
}

// Elements may stand before the nodes they name and nodes in any order;
// each element keeps its place in the file's order among its kind, and a
// degenerate prism is turned into its pyramid.
TEST(ORMELMesh, ElementsBeforeTheirNodesKeepTheFilesOrder) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  // Element 1 lists the prism 1 2 3 4 2 6, whose second upright edge has shrunk to node 2. Turned
  // so that this edge comes first, it is 2 3 1 2 6 4, which gives the pyramid 2 1 3 6 4 with apex
  // 2.
  testsupport::writeFile("o.orm",
                         "CONC\n"
                         "       1      306        3       1       2       3       4       2\n"
                         "       6\n"
                         "       2      204        7       1       2       5       4\n"
                         "      -1\n"
                         "GRID\n       6 1 1 1\n       5 0 1 1\n       4 0 0 1\n"
                         "       3 1 1 0\n       2 1 0 0\n       1 0 0 0\n      -1\n"
                         "CONC\n       3      304        9       1       2       3       6\n      -1\n");
  auto mesh = meshWithNodes("o.orm", 6);
  ASSERT_NE(mesh, nullptr);
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[4].y, 1.0);
  // The entries point into the mesh, which must outlive them. at() throws when an element is
  // missing, so a short list fails the test instead of being read past its end. Elements 1 and 3
  // are neighbours here because the quadrilateral 2 goes into the surface list.
  const struct {
    const fem::Element* element;
    int id;
    const fem::ElementType* type;
    std::vector<int> nodes;
    int material;
  } expected[] = {
      {&mesh->elementSet->volumeElements.at(0), 1, &VolumeElementType::PYRAMID_N5E8, {2, 1, 3, 6, 4}, 3},
      {&mesh->elementSet->volumeElements.at(1), 3, &VolumeElementType::TETRA_N4E6, {1, 2, 3, 6}, 9},
      {&mesh->elementSet->surfaceElements.at(0), 2, &SurfaceElementType::QUAD_N4E4, {1, 2, 5, 4}, 7},
  };
  EXPECT_EQ(mesh->elementSet->no_volumeElements(), 2);
  EXPECT_EQ(mesh->elementSet->no_surfaceElements(), 1);
  for (const auto& e : expected) {
    EXPECT_EQ(e.element->id, e.id);
    EXPECT_EQ(e.element->elementType, e.type) << e.id;
    EXPECT_EQ(e.element->getNodeIds(), e.nodes) << e.id;
    EXPECT_EQ(e.element->materialNumber, e.material) << e.id;
  }
}

TEST(ORMELMesh, RecordCutShortLoadsNoMesh) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  // Code 304 needs four nodes, but the terminator comes after two.
  testsupport::writeFile("c.orm",
                         "GRID\n       1 0 0 0\n       2 1 0 0\n      -1\n"
                         "CONC\n       1      304        1       1       2\n      -1\n");
  EXPECT_EQ(readOrmel("c.orm"), nullptr);
  EXPECT_EQ(readOrmel("missing_file.orm"), nullptr);
}

TEST(ORMELMesh, WriterRefusesMissingMesh) {
  testsupport::ScratchDir scratch;
  EXPECT_FALSE(writeOrmel("x.orm", nullptr));
  fem::Mesh empty;
  EXPECT_FALSE(writeOrmel("y.orm", &empty));
  auto mesh = formatstest::singleElementMesh(formatstest::allTypes()[0]);
  // This mesh can be written, as the round trip shows, so the refusal comes from the path.
  EXPECT_FALSE(writeOrmel("no_such_dir/z.orm", mesh.get()));
}

TEST(ORMELMesh, RingExampleHasTheGeneratorsCounts) {
  fem::ElementType::initializeElementType();
  // make_ring.py: 1680 nodes, 1152 hexahedra, 192 bore and 192 outer quads.
  auto mesh = readOrmel(testsupport::sourcePath("ThermalExample/ring/ring.orm"));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->no_nodes, 1680);
  EXPECT_EQ(mesh->no_volumeElements, 1152);
  EXPECT_EQ(mesh->no_surfaceElements, 384);
  int bore = 0, outer = 0;
  for (const auto& e : mesh->elementSet->surfaceElements) {
    EXPECT_EQ(e.elementType, &SurfaceElementType::QUAD_N4E4);
    // Each comparison adds 1 or 0. As 192 and 192 make up the 384 surface elements, none can have
    // another property number.
    bore += e.materialNumber == 11;
    outer += e.materialNumber == 12;
  }
  EXPECT_EQ(bore, 192);
  EXPECT_EQ(outer, 192);
  for (const auto& e : mesh->elementSet->volumeElements) EXPECT_EQ(e.elementType, &VolumeElementType::HEXA_N8E12);
}

// A node line is read whole: four blank-separated fields, an id and three
// reals, or no node line (with the reason naming the field). Plain numbers
// read to the bit as the C library's correctly rounded strtod reads them.
TEST(ORMELMesh, NodeLinesAreReadWhole) {
  // Compares the bits, because == takes -0.0 for 0.0 and would hide a lost sign.
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    const char* line;
    const char* fault;  // null: a node line
    int id = 0;
    double x = 0, y = 0, z = 0;
  };
  // Fields are counted first: 17,1,2,3 is a single field and so no node line, while a fifth field
  // is named in its own message. A sign behind the digits starts an exponent, so 7-2 is 0.07 and
  // -2.-1 is -0.2, but a second one as in 4.0-2-3 is refused. The two ends of the range differ:
  // 1e-400 rounds to 0 and is accepted, 1e999 has no finite value and is refused.
  const Case cases[] = {
      {"1 0 0 0\n", nullptr, 1, 0, 0, 0},
      {"  12\t-3.5  4e2 .5\r\n", nullptr, 12, -3.5, 400, 0.5},
      {"5 1. -0 -0.0", nullptr, 5, 1, -0.0, -0.0},
      {"+5 +1 2 +3", nullptr, 5, 1, 2, 3},
      {"24 -.5 .5e1 5.e1", nullptr, 24, -0.5, 5, 50},
      // The Fortran forms read as their value.
      {"7 4.0-2 1.0D-03 2.5d+1", nullptr, 7, 0.04, 1e-3, 25},
      {"8 1.+3 -2.-1 7-2", nullptr, 8, 1000, -0.2, 0.07},
      {"9 1e-400 0 0", nullptr, 9, 0, 0, 0},  // below the smallest double: its rounded value
      {"10 inf nan -inf", "node 10: its x coordinate \"inf\" is not a number"},
      {"11 0x1p3 1 2", "node 11: its x coordinate \"0x1p3\" is not a number"},
      {"11 1 0x1 2", "node 11: its y coordinate \"0x1\" is not a number"},
      {"12 1e 2 3", "node 12: its x coordinate \"1e\" is not a number"},
      {"13 1e+ 2 3", "node 13: its x coordinate \"1e+\" is not a number"},
      {"14 1 2 3e", "node 14: its z coordinate \"3e\" is not a number"},
      {"15 1 2 3x", "node 15: its z coordinate \"3x\" is not a number"},
      {"15 0.04abc 2 3", "node 15: its x coordinate \"0.04abc\" is not a number"},
      {"15 1 6.0e-02abc 3", "node 15: its y coordinate \"6.0e-02abc\" is not a number"},
      {"15 1 2 1.0e-03x", "node 15: its z coordinate \"1.0e-03x\" is not a number"},
      {"16 1 2 3,4", "node 16: its z coordinate \"3,4\" is not a number"},
      {"18 1.2.3 4 5", "node 18: its x coordinate \"1.2.3\" is not a number"},
      {"18 1 4.0-2-3 5", "node 18: its y coordinate \"4.0-2-3\" is not a number"},
      {"19 1e999 0 0", "node 19: its x coordinate \"1e999\" is too large for a number"},
      {"20 1 2 3 4", "node 20: \"4\" follows its three coordinates; a node line holds an id and three coordinates "
                     "and nothing after them"},
      {"19 1 2", "\"19 1 2\" is no node line; a node line holds an id and three coordinates, blank separated"},
      {"17,1,2,3", "\"17,1,2,3\" is no node line; a node line holds an id and three coordinates, blank separated"},
      {"1.5 1 2 3", "the node id \"1.5\" is not an integer"},
      {"2147483648 1 2 3", "node id 2147483648 is outside 1 to 2147483647, the ids a mesh can hold"},
      {"", "\"\" is no node line; a node line holds an id and three coordinates, blank separated"},
  };
  for (const Case& c : cases) {
    int id = 0;
    double x = 0, y = 0, z = 0;
    std::string fault;
    const bool read = io::ORMELMeshReader::parseNodeLine(c.line, id, x, y, z, &fault);
    EXPECT_EQ(read, c.fault == nullptr) << c.line;
    if (c.fault != nullptr) {
      EXPECT_EQ(fault, c.fault) << c.line;
      continue;
    }
    EXPECT_EQ(id, c.id) << c.line;
    EXPECT_TRUE(same(x, c.x) && same(y, c.y) && same(z, c.z)) << c.line;
  }
  // Random plain numbers of every form a writer uses read as strtod reads them.
  std::mt19937_64 random(20);
  std::uniform_int_distribution<int> pick(0, 5);
  auto randomNumber = [&]() -> std::string {
    // Random bits taken as a double spread over signs and exponents, subnormal values included.
    // Infinity and NaN are replaced, as the parser refuses their text.
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) value = 1.0;
    char text[64];
    switch (pick(random)) {
      case 0: std::snprintf(text, sizeof text, "%.17g", value); break;
      case 1: std::snprintf(text, sizeof text, "%.15e", value); break;
      case 2: std::snprintf(text, sizeof text, "%g", value); break;
      // This form gets a small value, from -1000 to about 284714. A double near the top of its
      // range needs over 300 digits here, and snprintf would cut them to fit the 64-character
      // buffer.
      case 3: std::snprintf(text, sizeof text, "%.6f", static_cast<double>(bits % 2000000) / 7.0 - 1000.0); break;
      case 4: {
        // Long digit strings near halfway between two doubles.
        std::string digits = std::to_string(bits % 9 + 1) + ".";
        // With 25 decimals the text has more digits than a double can keep, so the parser has to
        // round. The exponent runs from -300 to 299, which keeps the value finite and above zero.
        for (int k = 0; k < 25; ++k) digits += static_cast<char>('0' + (random() % 10));
        return digits + "e" + std::to_string(static_cast<int>(random() % 600) - 300);
      }
      default: std::snprintf(text, sizeof text, "%.*e", pick(random) + 8, static_cast<double>(bits % 100000) * 1e-3);
    }
    return text;
  };
  for (int k = 0; k < 100000; ++k) {
    const std::string a = randomNumber(), b = randomNumber(), c = randomNumber();
    // Runs from 1 to 2000000; 0 is kept out because it is no node id.
    const int number = static_cast<int>(random() % 2000000) + 1;
    const std::string line = std::to_string(number) + " " + a + " " + b + "  " + c + "\n";
    int id = 0;
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(io::ORMELMeshReader::parseNodeLine(line.c_str(), id, x, y, z)) << line;
    EXPECT_EQ(id, number);
    // strtod is the measure, and a difference in the last bit already fails.
    EXPECT_TRUE(same(x, std::strtod(a.c_str(), nullptr)) && same(y, std::strtod(b.c_str(), nullptr)) &&
                same(z, std::strtod(c.c_str(), nullptr)))
        << line;
  }
}

// Element lines: fields separated by blanks or commas, each an integer read
// whole; the first that is none is named. The terminator is a line of -1 alone.
TEST(ORMELMesh, ElementLinesAndTerminatorsAreReadWhole) {
  struct Case {
    const char* line;
    std::vector<int> values;
    const char* unfit;
    int unfitAt;
    bool terminator;
  };
  // An unfit field still takes its place as 0, so later fields keep their positions: in 1 2 -3 +4
  // --5 -+6 0x10 07 the fault is --5 at position 4, counted from 0, and 07 still reads as 7. Two
  // commas in a row part two fields like one. 4294967297 must not wrap around to 1. Blanks and
  // commas around -1 do not spoil a terminator, but -1.0, -10 and -1 x are none.
  const Case cases[] = {
      {"1 308 1 1 2 3 4 5 6 7 8", {1, 308, 1, 1, 2, 3, 4, 5, 6, 7, 8}, "", 0, false},
      {"1,304,2,,3,4,5,6", {1, 304, 2, 3, 4, 5, 6}, "", 0, false},
      {"  12\t-3 +4\r\n", {12, -3, 4}, "", 0, false},
      {"1 2 -3 +4 --5 -+6 0x10 07", {1, 2, -3, 4, 0, 0, 0, 7}, "--5", 4, false},
      {"5 1.5 2", {5, 0, 2}, "1.5", 1, false},
      {"5 308 1 12abc", {5, 308, 1, 0}, "12abc", 3, false},
      {"4294967296 4294967297 1", {0, 0, 1}, "4294967296", 0, false},
      {"2147483647 -2147483648", {2147483647, -2147483648}, "", 0, false},
      {"-1", {-1}, "", 0, true},
      {" -1\n", {-1}, "", 0, true},
      {"    -1  ,\r\n", {-1}, "", 0, true},
      {"-1.0", {0}, "-1.0", 0, false},
      {"-1 x", {-1, 0}, "x", 1, false},
      {"-10", {-10}, "", 0, false},
      {"", {}, "", 0, false},
      {"\n", {}, "", 0, false},
  };
  for (const Case& c : cases) {
    std::vector<int> values;
    std::string unfit;
    int unfitAt = 0;
    io::ORMELMeshReader::parseIntegersFromLine(c.line, values, &unfit, &unfitAt);
    EXPECT_EQ(values, c.values) << c.line;
    EXPECT_EQ(unfit, c.unfit) << c.line;
    // The position is compared only when a field was unfit.
    if (!unfit.empty()) {
      EXPECT_EQ(unfitAt, c.unfitAt) << c.line;
    }
    EXPECT_EQ(io::ORMELMeshReader::isTerminatorLine(c.line), c.terminator) << c.line;
  }
}

// Records of every field width behind blank runs of every length (fixed
// columns pad with up to dozens of blanks), tabs and commas among them:
// the fields are those a plain split gives, each read as strtoll reads it.
TEST(ORMELMesh, ElementFieldsBehindBlankRunsOfEveryLength) {
  std::mt19937_64 random(75);
  const char* const odd[] = {"-1", "+3", "-0", "1.5", "12abc", "2147483648", "-2147483649", "0007", "x"};
  const char separators[] = {' ', ' ', ' ', ',', '\t', '\r'};
  for (int k = 0; k < 20000; ++k) {
    std::string line;
    std::vector<std::string> fields;
    const int count = static_cast<int>(random() % 12);
    for (int f = 0; f < count; ++f) {
      const int blanks = static_cast<int>(random() % 24) + (f == 0 ? 0 : 1);
      // A field after the first gets at least one separator, and the first of a run is a blank,
      // since random() % 1 is 0 and picks index 0. Two fields therefore never touch, while the
      // rest of the run may hold commas, tabs or carriage returns.
      for (int b = 0; b < blanks; ++b) line += separators[random() % (b == 0 ? 1 : sizeof separators)];
      if (random() % 6 == 0) {
        fields.push_back(odd[random() % (sizeof odd / sizeof odd[0])]);
      } else {
        // One to ten digits, the first not 0. Ten digits can exceed 2147483647, so plain fields
        // test overflow too.
        const int digits = static_cast<int>(random() % 10) + 1;
        std::string field(1, static_cast<char>('1' + random() % 9));
        while (static_cast<int>(field.size()) < digits) field += static_cast<char>('0' + random() % 10);
        fields.push_back(field);
      }
      line += fields.back();
    }
    line += std::string(random() % 12, ' ') + (random() % 2 ? "\n" : "");
    std::vector<int> expected;
    std::string firstUnfit;
    int unfitAt = -1;
    for (const std::string& field : fields) {
      char* end = nullptr;
      // strtoll sets errno on overflow but never clears it, so a value left from before would
      // spoil the check.
      errno = 0;
      const long long value = std::strtoll(field.c_str(), &end, 10);
      // A field counts when strtoll stops at its end and the value fits an int. 12abc fails
      // because the stop is at the a; 2147483648 fits a long long, so it is the comparison with
      // INT_MAX that refuses it.
      const bool whole = *end == '\0' && std::isdigit(static_cast<unsigned char>(field.back())) && errno == 0 &&
                         value >= INT_MIN && value <= INT_MAX;
      if (!whole && firstUnfit.empty()) {
        firstUnfit = field;
        // The size before the push below is the position of this field.
        unfitAt = static_cast<int>(expected.size());
      }
      expected.push_back(whole ? static_cast<int>(value) : 0);
    }
    std::vector<int> values;
    std::string unfit;
    int at = -1;
    io::ORMELMeshReader::parseIntegersFromLine(line.c_str(), values, &unfit, &at);
    // The brackets make blanks at either end of the line visible in the message.
    ASSERT_EQ(values, expected) << "[" << line << "]";
    EXPECT_EQ(unfit, firstUnfit) << "[" << line << "]";
    if (!firstUnfit.empty()) {
      EXPECT_EQ(at, unfitAt) << "[" << line << "]";
    }
  }
}

}  // namespace
