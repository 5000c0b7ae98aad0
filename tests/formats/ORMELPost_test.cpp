/*
 * Checks the text that io::ORMELPostWriter writes and the blocks that io::ORMELPostReader reads
 * back from such text. The writer tests write into a scratch directory and compare the whole file
 * with a literal, with lines built by snprintf, or with a second file written another way. The
 * reader tests judge the outputs of readNodeVectorBlocks together: return value, blocks, fault
 * text and, where passed, the list of other blocks. A false return with an empty fault means
 * nothing was found; a false return with a fault text means the file was refused. Writer and
 * reader meet in the round trip test, where columns of components come back as one row per node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/mesh/NodeSet.h"
#include "formats/ORMELPostReader.h"
#include "formats/ORMELPostWriter.h"
#include "tests/TestSupport.h"

namespace {

// Pins the layout byte by byte, so a change of width or precision in the writer fails here. A
// value takes a blank plus 14 columns with five decimals, although the header says E14.0; the step
// time takes a blank plus 12 columns with three decimals.
TEST(ORMELPost, GoldenLines) {
  testsupport::ScratchDir scratch;
  {
    io::File file("r.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    EXPECT_TRUE(writer.writeStepHeader(2, 1, 0.5));
    // The outer list runs over components and the inner one over ids. Node 1 therefore takes the
    // first entry of each inner list, giving the row 1, 0.25, 0, 1, and node 2 the second entries,
    // -2, 0, 3e-7, 2.
    EXPECT_TRUE(writer.writeNodeValuesBlock("STRE", 3, {1, 2},
                                            {{1.0, -2.0}, {0.25, 0.0}, {0.0, 3e-7}, {1.0, 2.0}}));
    // Ids without any components are a valid block: the header says 0E14.0, the row holds the id
    // alone, and the -1 line still closes it.
    EXPECT_TRUE(writer.writeElementValuesBlock("EVAL", 3, {7}, {}));
    EXPECT_TRUE(file.closeWritten());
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

// Rows longer than the writer composes in one piece (a hundred and fifty
// components) and short ones, each line as printf writes it.
TEST(ORMELPost, LongRowsMatchPrintf) {
  testsupport::ScratchDir scratch;
  // A row takes 8 + 15 * count characters before its newline: 23 for one component, 1088 for 72,
  // 1103 for 73 and 2258 for 150.
  for (const int count : {1, 5, 72, 73, 150}) {
    // 12345678 fills the eight id columns completely, so that row starts without a leading blank;
    // the shorter ids check the padding.
    std::vector<int> ids = {3, 12345678, 9};
    std::vector<std::vector<double>> components(static_cast<std::size_t>(count));
    std::string expected = "STRE    1(I8," + std::to_string(count) + "E14.0)\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "%8d", ids[i]);
      expected += text;
      for (int k = 0; k < count; ++k) {
        // Varies sign, exponent and row at once, so a value put in the wrong place shows. The
        // exponent runs from -20 to 19 and every third component starts negative. For k = 0 the
        // first row holds -2^-20, printed as -9.53674e-07, while the second adds 1e-3 and prints
        // 9.99046e-04.
        const double value = std::ldexp(1.0 + 0.37 * k, k % 40 - 20) * (k % 3 == 0 ? -1.0 : 1.0) + 1e-3 * static_cast<double>(i);
        // The same value goes into a column for the writer and, just below, into the expected row,
        // so the test also checks the turn from columns to rows.
        components[static_cast<std::size_t>(k)].push_back(value);
        std::snprintf(text, sizeof text, " %14.5e", value);
        expected += text;
      }
      expected += "\n";
    }
    expected += "      -1\n";
    {
      io::File file("r.post", io::File::TEXT_FILE);
      io::ORMELPostWriter writer(&file);
      EXPECT_TRUE(writer.writeNodeValuesBlock("STRE", 1, ids, components));
      EXPECT_TRUE(file.closeWritten());
    }
    EXPECT_EQ(testsupport::readFile("r.post"), expected) << count << " components";
  }
}

// A block read from records (id and components fields of each row) is the
// block of the same values given as columns, for no rows as well.
TEST(ORMELPost, RowsBlockIsTheColumnsBlock) {
  // The id sits between the doubles, so the values are not contiguous in memory and can be reached
  // only by stepping sizeof(Row) from one record to the next.
  struct Row {
    double a;
    int id;
    double b;
    double c;
  };
  testsupport::ScratchDir scratch;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    std::vector<Row> rows;
    std::vector<int> ids;
    std::vector<std::vector<double>> columns(3);
    for (std::size_t i = 0; i < count; ++i) {
      // Gives 2^-9, 1.3 * 2^-2 = 0.325 and 1.6 * 2^5 = 51.2 for the three rows, with ids 101, 1101
      // and 2101, so rows differ in both id and magnitude.
      const double x = std::ldexp(1.0 + 0.3 * static_cast<double>(i), static_cast<int>(i) * 7 - 9);
      rows.push_back({-x, 101 + static_cast<int>(i) * 1000, x / 3.0, 0.0});
      ids.push_back(rows.back().id);
      // The components are taken in the order b, a, c, not in the order of the members, which
      // shows that the list of field pointers alone sets the order in the file.
      columns[0].push_back(rows.back().b);
      columns[1].push_back(rows.back().a);
      columns[2].push_back(rows.back().c);
    }
    {
      io::File file("columns.post", io::File::TEXT_FILE);
      io::ORMELPostWriter writer(&file);
      EXPECT_TRUE(writer.writeElementValuesBlock("EVAL", 2, ids, columns));
      EXPECT_TRUE(file.closeWritten());
    }
    {
      io::File file("rows.post", io::File::TEXT_FILE);
      io::ORMELPostWriter writer(&file);
      // With no rows there is no first record to point into, so the id and component pointers are
      // passed as null along with a count of 0. The writer must accept that and still write the
      // header and the -1 line, as the column form does.
      const Row* r = rows.empty() ? nullptr : rows.data();
      EXPECT_TRUE(writer.writeRowsBlock("EVAL", 2, rows.size(), sizeof(Row), r != nullptr ? &r->id : nullptr,
                                        {r != nullptr ? &r->b : nullptr, r != nullptr ? &r->a : nullptr,
                                         r != nullptr ? &r->c : nullptr}));
      // A null block name is refused even with no rows. The call comes before the file is closed,
      // so the comparison below also proves that the refusal added no text.
      EXPECT_FALSE(writer.writeRowsBlock(nullptr, 2, 0, sizeof(Row), nullptr, {}));
      EXPECT_TRUE(file.closeWritten());
    }
    EXPECT_EQ(testsupport::readFile("rows.post"), testsupport::readFile("columns.post")) << count << " rows";
  }
}

// A block is checked before its header goes out: the first call has two ids but a second component
// with one value, the second call has no name. Both return false and the file stays empty, so a
// caller never has to undo half a block.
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
    // Since no step header precedes this block, the reader gives it step_no 0, while block_step_no
    // 9 still comes from the block's own header.
    writer.writeNodeValuesBlock("STRE", 9, {5}, {{1.0}, {2.0}, {3.0}});  // before any step
    for (int step = 1; step <= 2; ++step) {
      writer.writeStepHeader(step, 1, 0.001 * step);
      writer.writeElementValuesBlock("EVAL", step, {1}, {{9.0}});
      // Has four components, of which the checks below read the first three as x, y and z. It is
      // written as STRESS and must be found when "stre" is asked for.
      writer.writeNodeValuesBlock("STRESS", step, {10, 11},
                                  {{step * 1.0, -1.5}, {2.0, 0.5}, {-3.0, 4.25}, {7.0, 7.0}});
    }
    EXPECT_TRUE(file.closeWritten());
  }
  std::vector<io::ORMELNodeVectorBlock> blocks;
  std::string fault;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "stre", blocks, fault)) << fault;
  // Two STRE blocks inside steps and the one before them; the EVAL blocks in between do not count.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].step_no, 0);
  EXPECT_EQ(blocks[0].block_step_no, 9);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].z, 3.0);
  for (int step = 1; step <= 2; ++step) {
    const io::ORMELNodeVectorBlock& b = blocks[step];
    // The block carries the name as it was asked for, in lower case, not as the file spells it.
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
  // Neither a name that is not in the file nor a file that does not exist is a fault: both return
  // false and leave the fault empty. The blocks of the earlier successful read must be gone as
  // well, so a caller cannot take old results for new ones.
  EXPECT_FALSE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "DISP", blocks, fault));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(fault, "");
  EXPECT_FALSE(io::ORMELPostReader::readNodeVectorBlocks("absent.post", "STRE", blocks, fault));
  EXPECT_EQ(fault, "");
}

TEST(ORMELPost, UnterminatedBlockAndShortRows) {
  testsupport::ScratchDir scratch;
  // The fields are split at blanks, not cut at the widths the header states, and the blank line
  // inside the block is skipped. The row of node 3 has one value, so its missing y reads as 0.
  testsupport::writeFile("u.post", "STRE 4(I8,3E14.0)\n  3 1.5\n\n  4 1 2 3\n");
  std::vector<io::ORMELNodeVectorBlock> blocks;
  std::string fault;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("u.post", "STRE", blocks, fault)) << fault;
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].rows.size(), 2u);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].x, 1.5);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].y, 0.0);
  EXPECT_DOUBLE_EQ(blocks[0].rows[1].z, 3.0);
  // The block ran into the end of the file: it says so, for its reader to refuse.
  EXPECT_FALSE(blocks[0].closed);
  EXPECT_EQ(blocks[0].header_line, 1);
  // An end_line of 0 means that no line ended the block. One cut short by a step header has the
  // number of that header instead, as the next test shows.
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
  std::string fault;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("s.post", "STRE", blocks, fault)) << fault;
  ASSERT_EQ(blocks.size(), 3u);
  // The header and end columns are line numbers counted from 1 over the whole file, and blockStep
  // is the number in the STRE line. The step lines repeat that number as their time, while step is
  // their first field.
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

// Every field of a step line, a block header and a row is read whole: a
// value that is not one finite number ("nan", "inf", "1e400", "1.5x"; a
// value past the third too), a node id that is no integer, a line that is
// no row, text after a header's number, and a control character refuse the
// file naming the line and the field. (Such rows were once left out with a
// warning, lines that were no row passed over, and a step time that was no
// number kept as NaN.)
TEST(ORMELPost, FieldsThatDoNotReadWholeRefuseTheFileNamingTheirLine) {
  testsupport::ScratchDir scratch;
  const std::string step = "STEP\n1 1 0.5\nSTRE 1(I8,3E14.0)\n";  // rows from line 4
  // Some cases also show what is accepted. Node 42 has two values and passes, and so does 1e-320
  // in the row of node 43, whose fault names fy instead. 4294967297 is 2^32 + 1, which would turn
  // into node 1 if it were cut to 32 bits. The case with the zero byte passes its length, 21,
  // because a string built from the bare literal would stop at that byte.
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {step + "  37 nan 2.0 3.0\n      -1\n", "line 4: node 37: its fx \"nan\" is not a number"},
      {step + "  38 1.0 nan 3.0\n      -1\n", "line 4: node 38: its fy \"nan\" is not a number"},
      {step + "  42 1.0 2.0\n  43 1e-320 -inf 1\n      -1\n", "line 5: node 43: its fy \"-inf\" is not a number"},
      {step + "  41 1e400 2.0 0\n      -1\n", "line 4: node 41: its fx \"1e400\" is too large for a number"},
      {step + "  46 1.5x 0 0\n      -1\n", "line 4: node 46: its fx \"1.5x\" is not a number"},
      {step + "  46 0 0 0x1\n      -1\n", "line 4: node 46: its fz \"0x1\" is not a number"},
      {step + "  44.5 1 2 3\n      -1\n", "line 4: the node id \"44.5\" is not an integer"},
      {step + "  4294967297 1 2 3\n      -1\n",
       "line 4: node id 4294967297 is outside 1 to 2147483647, the ids a mesh can hold"},
      {step + "  -3 1e-2 0 0\n      -1\n", "line 4: node id -3 is outside 1 to 2147483647, the ids a mesh can hold"},
      {step + "  0 1e-2 0 0\n      -1\n", "line 4: node id 0 is outside 1 to 2147483647, the ids a mesh can hold"},
      // Outside a block a line is a step header, a block header from the
      // first column or blank.
      {"STEP\n2 1 0.5\n STRE 200\n  47 1 1 1\n      -1\n",
       "line 3: \"STRE 200\" is neither a step header nor a block header (\"STRE step-number\" from the line's first "
       "column) nor within a block"},
      {step + "  47 1 1 1\n      -1\n  48 1 1 1\n",
       "line 6: \"48 1 1 1\" is neither a step header nor a block header (\"STRE step-number\" from the line's first "
       "column) nor within a block"},
      {"      -1\n" + step + "  47 1 1 1\n      -1\n",
       "line 1: \"-1\" is neither a step header nor a block header (\"STRE step-number\" from the line's first "
       "column) nor within a block"},
      {"STEP\n2 1 0.5\nDISP\n  47 1 1 1\n      -1\n",
       "line 3: \"DISP\" is neither a step header nor a block header (\"STRE step-number\" from the line's first "
       "column) nor within a block"},
      {step + "not a row\n      -1\n", "line 4: the node id \"not\" is not an integer"},
      {step + "  45 1.0 2.0 3.0 nan\n      -1\n", "line 4: node 45: its value 4 \"nan\" is not a number"},
      {step + "  45 1.0 2.0 3.0 99x\n      -1\n", "line 4: node 45: its value 4 \"99x\" is not a number"},
      {"STEP\n2 1 nan\nSTRE 2\n  47 1 1 1\n      -1\n", "line 2: the time \"nan\" is not a number"},
      {"STEP\n2x 1 0.5\nSTRE 2\n  47 1 1 1\n      -1\n", "line 2: the step number \"2x\" is not an integer"},
      {"STEP\n2 1.0 0.5\nSTRE 2\n  47 1 1 1\n      -1\n", "line 2: the sub step \"1.0\" is not an integer"},
      {"STEP\n2 1\nSTRE 2\n  47 1 1 1\n      -1\n",
       "line 2: the step line holds 2 fields; it is \"step-number sub-step time\""},
      {"STEP\n2 1 0.5\nSTRE 200x\n  47 1 1 1\n      -1\n",
       "line 3: the block step number \"200x\" is not an integer"},
      {"STEP\n2 1 0.5\nSTRE 2.5(I8,3E14.0)\n  47 1 1 1\n      -1\n",
       "line 3: the block step number \"2.5(I8,3E14.0)\" is not an integer"},
      {"STEP\n2 1 0.5\nSTRE 200 7\n  47 1 1 1\n      -1\n",
       "line 3: \"7\" follows the block header's step number"},
      {step + std::string("  47 1 1\0 1\n      -1\n", 21),
       "line 4: it holds the control character 0x00 at column 9; a result file holds text, blanks and tabs only"},
  };
  for (const auto& c : cases) {
    testsupport::writeFile("f.post", c.text);
    // Starts with one block so that the check for an empty list proves that a refused read clears
    // what the caller passed in.
    std::vector<io::ORMELNodeVectorBlock> blocks(1);
    std::string fault;
    EXPECT_FALSE(io::ORMELPostReader::readNodeVectorBlocks("f.post", "STRE", blocks, fault)) << c.text;
    EXPECT_EQ(fault, c.fault) << c.text;
    EXPECT_TRUE(blocks.empty()) << c.text;
  }
  // The terminator is -1 alone; "-1.5" or "-1x" is no end of the block.
  for (const char* line : {"-1", "   -1  ", "-1\r"}) EXPECT_TRUE(io::ORMELPostReader::isTerminatorLine(line)) << line;
  // A second field, a further digit or an empty line also keeps a line from being the terminator,
  // whereas blanks around it and a trailing carriage return do not.
  for (const char* line : {"-1.5", "-1x", "-1 0", "-10", ""})
    EXPECT_FALSE(io::ORMELPostReader::isTerminatorLine(line)) << line;
}

// Blocks of other names (an element block, a displacement block, a name
// one letter short) are passed over to their -1 line, or to the next step
// header, and listed with their header lines.
TEST(ORMELPost, BlocksOfOtherNamesArePassedOverAndListed) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("o.post",
                         "STEP\n1 1 0.5\nSTR 200\n  3 9 9 9\n      -1\nEVAL    1(I8,0E14.0)\n      -1\n"
                         "STRE 200\n  3 1 2 3\n      -1\nSTEP\n2 1 0.6\nDISP 361\n  3 5 5 5\n"
                         "STEP\n3 1 0.7\nSTRE 600\n  4 7 0 0\n      -1\nDISP 600\n  4 5 5 5\n");
  std::vector<io::ORMELNodeVectorBlock> blocks;
  std::vector<io::ORMELOtherBlock> others;
  std::string fault;
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("o.post", "STRE", blocks, fault, &others)) << fault;
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].block_step_no, 200);
  EXPECT_EQ(blocks[0].header_line, 8);
  ASSERT_EQ(blocks[0].rows.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[0].rows[0].z, 3.0);
  EXPECT_EQ(blocks[1].step_no, 3);
  EXPECT_EQ(blocks[1].header_line, 17);
  ASSERT_EQ(blocks[1].rows.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[1].rows[0].x, 7.0);
  // Pairs of header line and name in file order. STR is listed here and not read as STRE, so a
  // name one letter short does not match.
  const std::vector<std::pair<int, std::string>> expected = {{3, "STR"}, {6, "EVAL"}, {13, "DISP"}, {20, "DISP"}};
  ASSERT_EQ(others.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(others[k].header_line, expected[k].first);
    EXPECT_EQ(others[k].name, expected[k].second);
  }
  // Another block without its -1 ends at the next block asked for.
  testsupport::writeFile("c.post", "DISP 1\n  3 5 5 5\nSTRE 2\n  3 1 0 0\n      -1\n");
  // Passes the lists filled by the read above. Finding one entry in each afterwards shows that a
  // read replaces their contents and does not append.
  ASSERT_TRUE(io::ORMELPostReader::readNodeVectorBlocks("c.post", "STRE", blocks, fault, &others)) << fault;
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].header_line, 3);
  EXPECT_EQ(blocks[0].block_step_no, 2);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].name, "DISP");
}

TEST(ORMELPost, NodeScalarStepResolvesUnknownsAndGivenValues) {
  testsupport::ScratchDir scratch;
  fem::NodeSet nodes(3);
  nodes.nodes = std::make_unique<fem::Node[]>(3);
  for (int i = 0; i < 3; ++i) {
    nodes.nodes[i].initialize(i + 1, 0, 0, 0);
    nodes.nodes[i].potential = std::make_unique<fem::Potential>();
  }
  // The unknown's number counts from 1 and its value is scaled by the third argument: number 2
  // picks 20.0 from the solution, times 2.0 gives the 40 expected for node 1. Node 2 has a given
  // value, so its 7.5 is written without looking at the solution. Node 3 has no variable set and
  // is written as 0.
  nodes.nodes[0].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, 2, 2.0);
  nodes.nodes[1].potential->setVariables(fem::Variable::SCALAR_GIVEN, 0, 7.5);
  {
    io::File file("s.post", io::File::TEXT_FILE);
    io::ORMELPostWriter writer(&file);
    // One call writes the whole step: the step header, an EVAL block without rows, then the STRE
    // block with one value per node. The EVAL header has three blanks after its name where the
    // STRE header has four, and the comparison holds the writer to that.
    EXPECT_TRUE(writer.writeNodeScalarStep(&nodes, {10.0, 20.0}, 4, 0, 1.0));
    EXPECT_TRUE(file.closeWritten());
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
