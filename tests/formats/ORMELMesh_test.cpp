#include <gtest/gtest.h>

#include <cinttypes>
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

std::unique_ptr<fem::Mesh> readOrmel(const std::string& path) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::ORMELMeshReader reader(&file);
  return reader.loadMesh();
}

bool writeOrmel(const std::string& path, fem::Mesh* mesh) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::ORMELMeshWriter writer(&file);
  return writer.writeMesh(mesh);
}

// The type an ORMEL record of the written type comes back as; null when
// the format keeps no element of it (code 102 lines are read past).
const fem::ElementType* ormelReadType(const fem::ElementType* t) {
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
      EXPECT_EQ(back, nullptr) << c.type->name;
      continue;
    }
    ASSERT_NE(back, nullptr) << c.type->name;
    formatstest::expectSameSingleElementMesh(*mesh, *back, expected, 1e-6, c.type->name);
  }
}

TEST(ORMELMesh, QuadraticHexahedronRecordLayout) {
  testsupport::ScratchDir scratch;
  auto mesh = formatstest::singleElementMesh(formatstest::allTypes()[2]);  // HEXA_N20E36
  ASSERT_TRUE(writeOrmel("h.orm", mesh.get()));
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
  EXPECT_NE(text.find("\n      67   6.000000e-01  -1.750000e+00   5.000000e-01\n"), std::string::npos);
}

TEST(ORMELMesh, ContinuationCommasAndNodeOrderAreAccepted) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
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

TEST(ORMELMesh, EverySectionIsKept) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  testsupport::writeFile("s.orm",
                         "GRID\n       1 0 0 0\n       2 1 0 0\n       3 0 1 0\n      -1\n"
                         "CONC\n       1      304        1       1       2       3       4\n      -1\n"
                         "GRID\n       4 0 0 1\n       5 1 1 1\n      -1\n"
                         "CONC\n       2      304        1       2       3       4       5\n      -1\n");
  auto mesh = readOrmel("s.orm");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->no_nodes, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mesh->nodeSet->nodes[i].id, i + 1);
  ASSERT_EQ(mesh->no_volumeElements, 2);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(mesh->elementSet->volumeElements[1].getNodeIds(), (std::vector<int>{2, 3, 4, 5}));
}

TEST(ORMELMesh, RecordCutShortLoadsNoMesh) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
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
    bore += e.materialNumber == 11;
    outer += e.materialNumber == 12;
  }
  EXPECT_EQ(bore, 192);
  EXPECT_EQ(outer, 192);
  for (const auto& e : mesh->elementSet->volumeElements) EXPECT_EQ(e.elementType, &VolumeElementType::HEXA_N8E12);
}

// The line parsers read exactly what sscanf("%d %lf %lf %lf") and strtol
// read: same success, same numbers to the bit, on hard cases and on random
// lines.
TEST(ORMELMesh, LineParsersAgreeWithTheCLibrary) {
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  auto checkNode = [&](const std::string& line) {
    int id1 = 7, id2 = 7;
    double x1 = 1, y1 = 2, z1 = 3, x2 = 1, y2 = 2, z2 = 3;
    const bool ours = io::ORMELMeshReader::parseNodeLine(line.c_str(), id1, x1, y1, z1);
    const bool theirs = std::sscanf(line.c_str(), "%d %lf %lf %lf", &id2, &x2, &y2, &z2) == 4;
    ASSERT_EQ(ours, theirs) << line;
    if (!ours) return;
    EXPECT_EQ(id1, id2) << line;
    EXPECT_TRUE(same(x1, x2) && same(y1, y2) && same(z1, z2)) << line;
  };
  auto checkIntegers = [](const std::string& line) {
    std::vector<int> ours, theirs;
    io::ORMELMeshReader::parseIntegersFromLine(line.c_str(), ours);
    for (const char* p = line.c_str(); *p != '\0';) {
      char* end = nullptr;
      const long value = std::strtol(p, &end, 10);
      if (end != p) {
        theirs.push_back(static_cast<int>(value));
        p = end;
      } else {
        ++p;
      }
    }
    EXPECT_EQ(ours, theirs) << line;
    char* end = nullptr;
    const long first = std::strtol(line.c_str(), &end, 10);
    EXPECT_EQ(io::ORMELMeshReader::isTerminatorLine(line.c_str()), end != line.c_str() && first == -1)
        << line;
  };
  const char* cases[] = {
      "1 0 0 0\n", "  12\t-3.5  4e2 .5\r\n", "5 1. -0 -0.0", "+5 1 2 3", "5 +1 2 3", "5 1 2 +3",
      "-7 1e308 -1e308 2.2250738585072014e-308", "8 4.9e-324 1e-320 2.4703282292062327e-324",
      "9 2.4703282292062328e-324 1e309 -1e400", "10 inf nan -inf", "11 0x1p3 1 2", "12 1e 2 3",
      "13 1e+ 2 3", "14 1 2 3e", "15 1 2 3x", "16 1 2 3,4", "17,1,2,3", "18 1.2.3 4", "19 1 2",
      "2147483647 1 2 3", "2147483648 1 2 3", "-2147483648 1 2 3", "-2147483649 1 2 3",
      "99999999999999999999 1 2 3", "20 0.30000000000000004441 1.00000000000000011102 9.9999999999999995e22",
      "21 1.000000000000000055511151231257827021181583404541015625 2.5 2.675", "22 - 1 2 3",
      "23 . 1 2", "24 -.5 .5e1 5.e1", "-1", " -1\n", "-1.0", "-10", "- 1", "x -1", "", "\n",
      "1 308 1 1 2 3 4 5 6 7 8", "1,304,2,,3,4,5,6", "GRID", "CONC 1 2 3", "1 2 -3 +4 --5 -+6 0x10 07",
      "9223372036854775807 9223372036854775808 -9223372036854775808 -9223372036854775809",
      "4294967296 4294967297 -4294967297 123456789012345678901234567890"};
  for (const char* line : cases) {
    checkNode(line);
    checkIntegers(line);
  }
  std::mt19937_64 random(20);
  std::uniform_int_distribution<int> pick(0, 9);
  auto randomNumber = [&]() -> std::string {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    char text[64];
    switch (pick(random)) {
      case 0: std::snprintf(text, sizeof text, "%.17g", value); break;
      case 1: std::snprintf(text, sizeof text, "%.15e", value); break;
      case 2: std::snprintf(text, sizeof text, "%g", value); break;
      case 3: std::snprintf(text, sizeof text, "%.6f", static_cast<double>(bits % 2000000) / 7.0 - 1000.0); break;
      case 4: std::snprintf(text, sizeof text, "%" PRId64, static_cast<std::int64_t>(bits) >> (bits % 64)); break;
      case 5: {
        // Long digit strings near halfway between two doubles.
        std::string digits = std::to_string(bits % 9 + 1) + ".";
        for (int k = 0; k < 25; ++k) digits += static_cast<char>('0' + (random() % 10));
        return digits + "e" + std::to_string(static_cast<int>(random() % 600) - 300);
      }
      default: std::snprintf(text, sizeof text, "%.*e", pick(random) + 8, static_cast<double>(bits % 100000) * 1e-3);
    }
    return text;
  };
  for (int k = 0; k < 100000; ++k) {
    const std::string line = std::to_string(static_cast<int>(random() % 2000000) - 1000) + " " +
                             randomNumber() + " " + randomNumber() + "  " + randomNumber() + "\n";
    checkNode(line);
    if (k % 10 == 0) checkIntegers(line);
  }
}

}  // namespace
