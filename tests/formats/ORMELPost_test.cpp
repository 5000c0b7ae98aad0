#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "core/mesh/NodeSet.h"
#include "formats/ORMELPostReader.h"
#include "formats/ORMELPostWriter.h"
#include "tests/TestSupport.h"

namespace {

TEST(ORMELPost, GoldenLines) {
  testsupport::ScratchDir scratch;
  {
    io::File file("r.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    EXPECT_TRUE(writer.writeStepHeader(2, 1, 0.5));
    EXPECT_TRUE(writer.writeNodeValuesBlock("STRE", 3, {1, 2},
                                            {{1.0, -2.0}, {0.25, 0.0}, {0.0, 3e-7}, {1.0, 2.0}}));
    EXPECT_TRUE(writer.writeElementValuesBlock("EVAL", 3, {7}, {}));
  }
  EXPECT_EQ(testsupport::readFile("r.post"),
            "STEP    (2I5,E12.0)\n"
            "    2     1    5.000e-01\n"
            "STRE    3(I8,4E14.0)\n"
            "       1    1.00000e+00    2.50000e-01    0.00000e+00    1.00000e+00\n"
            "       2   -2.00000e+00    0.00000e+00    3.00000e-07    2.00000e+00\n"
            "      -1\n"
            "EVAL    3(I8,0E14.0)\n"
            "       7\n"
            "      -1\n");
}

TEST(ORMELPost, RefusedBlocksWriteNothing) {
  testsupport::ScratchDir scratch;
  {
    io::File file("r.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    EXPECT_FALSE(writer.writeNodeValuesBlock("STRE", 1, {1, 2}, {{1.0, 2.0}, {3.0}}));
    EXPECT_FALSE(writer.writeNodeValuesBlock(nullptr, 1, {1}, {{1.0}}));
  }
  EXPECT_EQ(testsupport::readFile("r.post"), "");
}

TEST(ORMELPost, StreBlocksRoundTripWithTheirSteps) {
  testsupport::ScratchDir scratch;
  {
    io::File file("f.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    writer.writeNodeValuesBlock("STRE", 9, {5}, {{1.0}, {2.0}, {3.0}});  // before any step
    for (int step = 1; step <= 2; ++step) {
      writer.writeStepHeader(step, 1, 0.001 * step);
      writer.writeElementValuesBlock("EVAL", step, {1}, {{9.0}});
      writer.writeNodeValuesBlock("STRESS", step, {10, 11},
                                  {{step * 1.0, -1.5}, {2.0, 0.5}, {-3.0, 4.25}, {7.0, 7.0}});
    }
  }
  std::vector<io::ORMELNodeVectorBlock> blocks;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "stre", blocks));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].step_no, 0);
  EXPECT_EQ(blocks[0].block_step_no, 9);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].z, 3.0);
  for (int step = 1; step <= 2; ++step) {
    const io::ORMELNodeVectorBlock& b = blocks[step];
    EXPECT_EQ(b.name, "stre");
    EXPECT_EQ(b.step_no, step);
    EXPECT_EQ(b.sub_step_no, 1);
    EXPECT_DOUBLE_EQ(b.time, 0.001 * step);
    EXPECT_EQ(b.block_step_no, step);
    ASSERT_EQ(b.rows.size(), 2u);
    EXPECT_EQ(b.rows[0].node_id, 10);
    EXPECT_DOUBLE_EQ(b.rows[0].x, step * 1.0);
    EXPECT_DOUBLE_EQ(b.rows[0].y, 2.0);
    EXPECT_DOUBLE_EQ(b.rows[0].z, -3.0);
    EXPECT_EQ(b.rows[1].node_id, 11);
    EXPECT_DOUBLE_EQ(b.rows[1].x, -1.5);
    EXPECT_DOUBLE_EQ(b.rows[1].z, 4.25);
  }
  EXPECT_FALSE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "DISP", blocks));
  EXPECT_TRUE(blocks.empty());
  EXPECT_FALSE(io::ORMELPostReader::readNodeVectorBlocks("absent.post", "STRE", blocks));
}

TEST(ORMELPost, UnterminatedBlockAndShortRows) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("u.post", "STRE 4(I8,3E14.0)\n  3 1.5\nnot a row\n  4 1 2 3 99\n");
  std::vector<io::ORMELNodeVectorBlock> blocks;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("u.post", "STRE", blocks));
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].rows.size(), 2u);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].x, 1.5);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].y, 0.0);
  EXPECT_DOUBLE_EQ(blocks[0].rows[1].z, 3.0);
  // The block ran into the end of the file: it says so, for its reader to refuse.
  EXPECT_FALSE(blocks[0].closed);
  EXPECT_EQ(blocks[0].header_line, 1);
  EXPECT_EQ(blocks[0].end_line, 0);
}

// A step header inside a block ends it without its -1 line, and is read as
// the next step's header, not as rows of the block.
TEST(ORMELPost, AStepHeaderInsideABlockEndsItUnclosed) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("s.post",
                         "STEP\n1 1 200\nSTRE 200\n3 1 0 0\n      -1\n"
                         "STEP\n2 1 361\nSTRE 361\n3 2 0 0\n"
                         "STEP\n3 1 600\nSTRE 600\n3 3 0 0\n      -1\n");
  std::vector<io::ORMELNodeVectorBlock> blocks;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("s.post", "STRE", blocks));
  ASSERT_EQ(blocks.size(), 3u);
  const struct {
    bool closed;
    int header, end, step, blockStep;
    double x;
  } expected[] = {{true, 3, 5, 1, 200, 1.0}, {false, 8, 10, 2, 361, 2.0}, {true, 12, 14, 3, 600, 3.0}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(blocks[k].closed, expected[k].closed);
    EXPECT_EQ(blocks[k].header_line, expected[k].header);
    EXPECT_EQ(blocks[k].end_line, expected[k].end);
    EXPECT_EQ(blocks[k].step_no, expected[k].step);
    EXPECT_EQ(blocks[k].block_step_no, expected[k].blockStep);
    ASSERT_EQ(blocks[k].rows.size(), 1u);
    EXPECT_DOUBLE_EQ(blocks[k].rows[0].x, expected[k].x);
  }
}

// Every value of a row is read: a row with a value that is present but not
// a finite number is left out and named, never read as 0; values absent at
// the end of a row still read as 0, and columns after the third are not
// part of the row.
TEST(ORMELPost, RowsWithAValueThatIsNotAFiniteNumberAreLeftOut) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("f.post",
                         "STEP\n1 1 0.5\n"
                         "STRE 1(I8,3E14.0)\n"
                         "  37 nan 2.0 3.0\n"    // line 4
                         "  38 1.0 nan 3.0\n"
                         "  41 1e400 2.0 0\n"
                         "  42 1.0 2.0\n"
                         "  43 1e-320 -inf 1\n"  // line 8
                         "  44.5 1 2 3\n"
                         "  45 1.0 2.0 3.0 nan\n"
                         "  46 1.5x 0 0\n"
                         "      -1\n"
                         "STEP\n2 1 nan\n"
                         "STRE 2\n  47 1 1 1\n      -1\n");
  std::vector<io::ORMELNodeVectorBlock> blocks;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "STRE", blocks));
  ASSERT_EQ(blocks.size(), 2u);
  const io::ORMELNodeVectorBlock& b = blocks[0];
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[0].node_id, 42);
  EXPECT_EQ(b.rows[0].y, 2.0);
  EXPECT_EQ(b.rows[0].z, 0.0);
  EXPECT_EQ(b.rows[1].node_id, 45);
  EXPECT_EQ(b.rows[1].z, 3.0);
  struct Expected {
    int line, node, field;
    const char* text;
  };
  const Expected expected[] = {{4, 37, 1, "nan"},   {5, 38, 2, "nan"}, {6, 41, 1, "1e400"},
                               {8, 43, 2, "-inf"},  {9, 0, 0, "44.5"}, {11, 46, 1, "1.5x"}};
  ASSERT_EQ(b.left_out.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.left_out[i].line, expected[i].line);
    EXPECT_EQ(b.left_out[i].node_id, expected[i].node);
    EXPECT_EQ(b.left_out[i].field, expected[i].field);
    EXPECT_EQ(b.left_out[i].text, expected[i].text);
  }
  // A step time that is not a number is not taken for 0.
  EXPECT_TRUE(std::isnan(blocks[1].time));
  EXPECT_EQ(blocks[1].rows.size(), 1u);
  EXPECT_TRUE(blocks[1].left_out.empty());
}

TEST(ORMELPost, NodeScalarStepResolvesUnknownsAndGivenValues) {
  testsupport::ScratchDir scratch;
  fem::NodeSet nodes(3);
  nodes.nodes = std::make_unique<fem::Node[]>(3);
  for (int i = 0; i < 3; ++i) {
    nodes.nodes[i].initialize(i + 1, 0, 0, 0);
    nodes.nodes[i].potential = std::make_unique<fem::Potential>();
  }
  nodes.nodes[0].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, 2, 2.0);
  nodes.nodes[1].potential->setVariables(fem::Variable::SCALAR_GIVEN, 0, 7.5);
  {
    io::File file("s.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    EXPECT_TRUE(writer.writeNodeScalarStep(&nodes, {10.0, 20.0}, 4, 0, 1.0));
  }
  EXPECT_EQ(testsupport::readFile("s.post"),
            "STEP    (2I5,E12.0)\n"
            "    4     0    1.000e+00\n"
            "EVAL   4(I8,6E14.0)\n"
            "      -1\n"
            "STRE    4(I8,1E14.0)\n"
            "       1    4.00000e+01\n"
            "       2    7.50000e+00\n"
            "       3    0.00000e+00\n"
            "      -1\n");
}

}  // namespace
