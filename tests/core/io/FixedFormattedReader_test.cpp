/*
 * Checks how fields are cut from fixed columns and read as numbers, how a continuation line is
 * matched to the line before it, and how the same reader gives out free-format tokens. The number
 * tests call static functions on text in memory, while the others read a scratch file through a
 * File passed to the reader. dataContinue takes the line read last and reads the next one itself,
 * so that line is the current one afterwards.
 */
#include "core/io/FixedFormattedReader.h"

#include <string>

#include "TestSupport.h"

using io::FixedFormattedReader;
using testsupport::ScratchDir;

TEST(FixedFormattedReader, RealFieldsWithImpliedExponent) {
  struct Case {
    const char* text;
    double value;
  };
  // A sign after the digits starts the exponent even without an E: 1.5-3 is 1.5e-3. A blank before
  // that sign is skipped, and an empty field reads as zero.
  const Case cases[] = {
      {"1.5-3", 1.5e-3}, {" 2.0+4", 2.0e4},   {"-7.25", -7.25},   {"1.0E-2", 1.0e-2},
      {"  -1.5 -2", -1.5e-2}, {"3.0e+1", 30.0}, {"+4.5", 4.5},   {"", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FixedFormattedReader::my_atof(c.text), c.value) << c.text;
    // The name is padded to 8 characters, so the field starts at index 8; its width of 16 runs
    // past the end of each text.
    std::string record = std::string("GRID    ") + c.text;
    EXPECT_DOUBLE_EQ(FixedFormattedReader::readDouble(record.c_str(), 8, 16), c.value) << c.text;
  }
}

TEST(FixedFormattedReader, IntegerFields) {
  // The 12 ends at index 15 and the 3 at index 23, the right edges of the 8-wide fields that start
  // at 8 and 16.
  const char* record = "GRID          12       3";
  const struct {
    int start;
    int value;
  } read[] = {{8, 12}, {16, 3}, {20, 3} /* field cut by the end */, {40, 0} /* beyond the text */};
  for (const auto& c : read) {
    int value = -1;
    EXPECT_TRUE(FixedFormattedReader::readInt(record, c.start, 8, value)) << c.start;
    EXPECT_EQ(value, c.value) << c.start;
  }
  // A field is one whole integer or refused: never its leading part.
  for (const char* field : {"     12x", "     1.5", "    0x10", "  1e3   "}) {
    const std::string text = std::string("GRID    ") + field;
    int value = -1;
    EXPECT_FALSE(FixedFormattedReader::readInt(text.c_str(), 8, 8, value)) << field;
    // A refused field leaves the caller's value untouched.
    EXPECT_EQ(value, -1) << field;
  }
}

TEST(FixedFormattedReader, ContinuationMatching) {
  ScratchDir scratch;
  std::string first = std::string(72, 'x') + "+C1\n";  // columns 74-80: "C1"
  struct Case {
    const char* next;
    int result;
    int width;
  };
  // Result 0 means the next line continues this one, and its first character sets the field width:
  // 8 for a plus, 16 for an asterisk. On result 1 the width is not written.
  const Case cases[] = {
      {"+C1     1.0\n", 0, 8},
      {"*c1     1.0\n", 0, 16},  // case ignored
      {"+C2     1.0\n", 1, -1},
      {" C1     1.0\n", 1, -1},
      {nullptr, 1, -1},  // end of file
  };
  for (const Case& c : cases) {
    testsupport::writeFile("in.txt", first + (c.next != nullptr ? c.next : ""));
    io::File file("in.txt", io::File::TEXT_FILE);
    FixedFormattedReader reader(&file);
    ASSERT_TRUE(reader.isOpen());
    const char* line = reader.readLine();
    int width = -1;
    EXPECT_EQ(reader.dataContinue(line, &width), c.result) << (c.next ? c.next : "EOF");
    EXPECT_EQ(width, c.width);
    if (c.next != nullptr) {
      // After result 1 the line already read is the next record, so a caller has to take it from
      // getLine() and not read again.
      EXPECT_STREQ(reader.getLine(), c.next);  // consumed either way
    }
  }
}

TEST(FixedFormattedReader, ShortLineHasEmptyNameThatAlwaysMatches) {
  ScratchDir scratch;
  testsupport::writeFile("in.txt", "GRID 1\n*anything\n");
  io::File file("in.txt", io::File::TEXT_FILE);
  FixedFormattedReader reader(&file);
  int width = 0;
  // readLine() runs first as an argument, so dataContinue goes on to the second line, whose
  // asterisk gives 16.
  EXPECT_EQ(reader.dataContinue(reader.readLine(), &width), 0);
  EXPECT_EQ(width, 16);
}

TEST(FixedFormattedReader, TokensAsFreeFormat) {
  ScratchDir scratch;
  std::string longToken(40, 'k');  // longer than a fixed field
  testsupport::writeFile("in.txt", "a," + longToken + "\nb\n");
  io::File file("in.txt", io::File::TEXT_FILE);
  FixedFormattedReader reader(&file);
  // Commas and line ends both separate tokens, so the third call moves on to the next line by
  // itself.
  EXPECT_STREQ(reader.readString(), "a");
  EXPECT_EQ(std::string(reader.readString()), longToken);
  EXPECT_STREQ(reader.readString(), "b");
  reader.resetFile();
  EXPECT_STREQ(reader.readString(), "a");
}
