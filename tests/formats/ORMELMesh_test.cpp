#include <gtest/gtest.h>

#include "core/Error.h"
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

}  // namespace
