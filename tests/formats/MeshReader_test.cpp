/*
 * Checks three things mesh readers rely on: turning a prism with a collapsed edge into a pyramid,
 * refusing an element that names an unknown node, and reading id fields. The prism checks call the
 * helpers of io::MeshReader on plain id arrays, which the helpers reorder in place, and then map
 * the result to the internal node order with pyramidInternal. The refusal check loads a real file
 * from a scratch directory. The tests that involve element types initialize them first.
 */
#include "formats/MeshReader.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "formats/ORMELMeshReader.h"
#include "tests/TestSupport.h"

namespace {

using fem::VolumeElementType;

// Puts ids from ORMEL order into the internal order of the type, through the type's own map. The
// input may be longer than the type needs: a collapsed prism still lists six ids, its pyramid has
// five nodes. A slot that the map missed would stay 0, which is no id used here.
std::vector<int> pyramidInternal(const fem::ElementType& type, std::vector<int> ormel) {
  std::vector<int> internal(type.no_nodes, 0);
  io::scatterToInternal(type.ORMEL_nodes, type.no_ORMEL_nodes, type.no_nodes, ormel.data(),
                        internal.data());
  return internal;
}

TEST(MeshReader, LinearDegeneratePrismsBecomePyramids) {
  fem::ElementType::initializeElementType();
  struct Case {
    std::vector<int> prism, rotated, internal;
  };
  // The helper turns both triangles together until the shared node stands at positions 1 and 4:
  // {1, 2, 3, 4, 2, 6} becomes {2, 3, 1, 2, 6, 4}. The pyramid takes positions 1, 3, 2, 5, 6 of
  // that, so node 2 is the apex and 1, 3, 6, 4 the base.
  const std::vector<Case> cases = {
      {{1, 2, 3, 1, 5, 6}, {1, 2, 3, 1, 5, 6}, {1, 3, 2, 5, 6}},
      {{1, 2, 3, 4, 2, 6}, {2, 3, 1, 2, 6, 4}, {2, 1, 3, 6, 4}},
      {{1, 2, 3, 4, 5, 3}, {3, 1, 2, 3, 4, 5}, {3, 2, 1, 4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<int> ids = c.prism;
    ASSERT_TRUE(io::MeshReader::checkLinearPyramidOrPrism_ORMEL(ids.data()));
    EXPECT_EQ(ids, c.rotated);
    EXPECT_EQ(pyramidInternal(VolumeElementType::PYRAMID_N5E8, ids), c.internal);
  }
  // Six different nodes make a true prism, and the array must then come back unchanged.
  std::vector<int> prism = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(io::MeshReader::checkLinearPyramidOrPrism_ORMEL(prism.data()));
  EXPECT_EQ(prism, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(MeshReader, QuadraticPrismWithSecondEdgeCollapsed) {
  fem::ElementType::initializeElementType();
  // A AB B BC C CA AD BE CF D DE E EF F FD with B = BE = E = 3.
  std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 3, 9, 10, 11, 3, 13, 14, 15};
  ASSERT_TRUE(io::MeshReader::checkQuadraricPyramidOrPrism_ORMEL(ids.data()));
  // The triangle rings move by two places and the upright mid-side nodes by one, so the array now
  // reads B BC C CA A AB, BE CF AD, E EF F FD D DE.
  EXPECT_EQ(ids, (std::vector<int>{3, 4, 5, 6, 1, 2, 3, 9, 7, 3, 13, 14, 15, 10, 11}));
  const std::vector<int> internal = pyramidInternal(VolumeElementType::PYRAMID_N13E8, ids);
  EXPECT_EQ(internal[0], 3);  // apex
  // Node 3 fills three of the 15 places, which leaves 13 different ids, one for each pyramid node.
  EXPECT_EQ(std::set<int>(internal.begin(), internal.end()).size(), 13u);
  // AD (7) and CF (9) are mid-side nodes of the base (internal 6 to 9).
  const std::vector<int> baseMids(internal.begin() + 5, internal.begin() + 9);
  EXPECT_NE(std::find(baseMids.begin(), baseMids.end(), 7), baseMids.end());
  EXPECT_NE(std::find(baseMids.begin(), baseMids.end(), 9), baseMids.end());
}

TEST(MeshReader, MissingNodeEndsTheLoadWithMeshError) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  testsupport::writeFile("m.orm",
                         "GRID\n       1 0 0 0\n       2 1 0 0\n       3 0 1 0\n      -1\n"
                         "CONC\n       5      304        1       1       2       3       9\n"
                         "      -1\n");
  io::File file("m.orm", io::File::TEXT_FILE);
  io::ORMELMeshReader reader(&file);
  // These values survive if nothing is thrown, and then both checks below fail.
  int code = 0;
  std::string reason;
  try {
    reader.loadMesh();
  } catch (const utility::RunRefusal& refusal) {
    code = refusal.code();
    reason = refusal.what();
  }
  // The ORMEL reader names its own format, the file, the line and the reason.
  EXPECT_EQ(reason, "ERROR: the ORMEL mesh file \"m.orm\", line 7, CONC block: element 5 (code 304) names node 9, "
                    "which the GRID block does not hold");
  EXPECT_EQ(code, 3);
}

}  // namespace

// One reading of an id field for every mesh reader: the digits decide,
// whatever their count, and a sign alone or signs run together are no id.
TEST(MeshReader, IdFieldsAreReadWholeWithOneMessage) {
  const struct {
    const char* text;
    // Whether 0 is accepted; it also sets the lower bound quoted in the message.
    bool zero;
    int id;
    std::string fault;
  } cases[] = {
      {"7", false, 7, ""},
      {" +12\t", false, 12, ""},
      {"2147483647", false, 2147483647, ""},
      {"0007", false, 7, ""},
      {"0", true, 0, ""},
      {"-0", true, 0, ""},
      {"0", false, 0, "node id 0 is outside 1 to 2147483647, the ids a mesh can hold"},
      {"-3", true, 0, "node id -3 is outside 0 to 2147483647, the ids a mesh can hold"},
      {"2147483648", false, 0, "node id 2147483648 is outside 1 to 2147483647, the ids a mesh can hold"},
      {"99999999999999999999999", false, 0,
       "node id 99999999999999999999999 is outside 1 to 2147483647, the ids a mesh can hold"},
      {"-", true, 0, "the node id \"-\" is not an integer"},
      {"+-0", true, 0, "the node id \"+-0\" is not an integer"},
      {"0-0", true, 0, "the node id \"0-0\" is not an integer"},
      {"x", false, 0, "the node id \"x\" is not an integer"},
      {"1.0", false, 0, "the node id \"1.0\" is not an integer"},
      {"1 2", false, 0, "the node id \"1 2\" is not an integer"},
      {"", false, 0, "the node id is blank"},
  };
  for (const auto& c : cases) {
    // No case reads as -99, so finding it afterwards proves that a refused field left the caller's
    // id alone.
    int id = -99;
    EXPECT_EQ(io::readMeshId(c.text, "node id", id, c.zero), c.fault) << c.text;
    if (c.fault.empty()) EXPECT_EQ(id, c.id) << c.text;
    else EXPECT_EQ(id, -99) << c.text;
  }
}
