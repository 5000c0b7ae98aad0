#include "core/io/FreeFormattedReader.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/io/Logs.h"

using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// Every token up to the end of the file.
std::vector<std::string> tokens(const std::string& text) {
  writeFile("in.txt", text);
  io::FreeFormattedReader reader("in.txt");
  std::vector<std::string> out;
  for (int guard = 0; guard < 100; ++guard) {
    std::string t = reader.readString();
    if (t.empty()) break;
    out.push_back(t);
  }
  return out;
}

using Tokens = std::vector<std::string>;

}  // namespace

TEST(FreeFormattedReader, TokenizerRules) {
  ScratchDir scratch;
  struct Case {
    const char* text;
    Tokens expected;
  };
  const Case cases[] = {
      {"12, 3.5 ,x\n", {"12", "3.5", "x"}},
      {"1 , 2\n", {"1", "2"}},
      {"1 2\n3\n", {"1", "2", "3"}},
      {"a\tb c\n", {"a\tb", "c"}},
      {",,  ,\n\n  \nlast", {"last"}},
      {"no newline at end", {"no", "newline", "at", "end"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

// A token is read whole as a number or refused, with the token kept for the
// message: never its leading part, nor a value clamped to the int range.
TEST(FreeFormattedReader, ReadIntAndRealTakeTheWholeToken) {
  ScratchDir scratch;
  writeFile("in.txt", "12abc abc -7 +3 1.9 2.5e-3 99999999999\n\t4\t 0x1 inf 1.0D-2\n");
  io::FreeFormattedReader reader("in.txt");
  const struct {
    bool integer;
    bool ok;
    double value;
    const char* token;
    int line;
  } cases[] = {
      {true, false, 0, "12abc", 1}, {true, false, 0, "abc", 1},   {true, true, -7, "-7", 1},
      {true, true, 3, "+3", 1},     {true, false, 0, "1.9", 1},   {false, true, 2.5e-3, "2.5e-3", 1},
      {true, false, 0, "99999999999", 1},
      {true, true, 4, "4", 2},  // the tabs around it are blanks
      {false, false, 0, "0x1", 2},  {false, false, 0, "inf", 2},  {false, true, 1.0e-2, "1.0D-2", 2},
  };
  for (const auto& c : cases) {
    int integer = -99;
    double real = -99.0;
    const bool ok = c.integer ? reader.readInt(integer) : reader.readReal(real);
    EXPECT_EQ(ok, c.ok) << c.token;
    EXPECT_EQ(reader.getToken(), c.token);
    EXPECT_EQ(reader.getLinesRead(), c.line) << c.token;
    if (c.integer) {
      EXPECT_EQ(integer, c.ok ? static_cast<int>(c.value) : -99) << c.token;
    } else {
      EXPECT_EQ(real, c.ok ? c.value : -99.0) << c.token;
    }
  }
  int value = 5;
  EXPECT_FALSE(reader.readInt(value));  // end of file
  EXPECT_EQ(reader.getToken(), "");
  EXPECT_EQ(value, 5);
}

// A line is all its bytes up to its line feed: a NUL neither ends it nor
// joins the next line to it; a CR LF line end reads as LF; every control
// character other than blank, tab and CR is reported with its column.
namespace {

class ControlReader : public io::FreeFormattedReader {
 public:
  using io::FreeFormattedReader::FreeFormattedReader;
  std::vector<std::pair<int, std::size_t>> found;  // (line, column)

 protected:
  void controlCharacter(std::size_t column) override { found.emplace_back(getLineCount(), column); }
};

}  // namespace

TEST(FreeFormattedReader, LinesAreAllTheirBytes) {
  ScratchDir scratch;
  writeFile("in.txt", std::string("1 2\0 3\n4 5\r\n\t6\x7f\x01 \r7\r\n8\f\n\xc3\xa9 9", 28));
  ControlReader reader("in.txt");
  std::vector<std::string> lines;
  while (reader.readLine() != nullptr) lines.emplace_back(reader.getLine());
  // The NUL ends the first line's text as a C string, not the line: the
  // second line is read on its own.
  // A CR of its own ends a line, as in the files of old Mac editors.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 2", "4 5\n", "\t6\x7f\x01 \n", "7\n", "8\f\n", "\xc3\xa9 9"}));
  // Bytes past 127 are text.
  EXPECT_EQ(reader.found, (std::vector<std::pair<int, std::size_t>>{{1, 3}, {3, 2}, {5, 1}}));
  // Tokens stop at the NUL and go on with the next line.
  EXPECT_EQ(tokens(std::string("1 2\0 3\n4\n", 10)), (Tokens{"1", "2", "4"}));
}

TEST(FreeFormattedReader, ReadLineThenTokensAndResets) {
  ScratchDir scratch;
  writeFile("in.txt", "first line\nGRID 5 7\nlast\n");
  io::FreeFormattedReader reader("in.txt");
  EXPECT_STREQ(reader.readLine(), "first line\n");
  EXPECT_STREQ(reader.readLine(), "GRID 5 7\n");
  EXPECT_EQ(reader.getLineCount(), 2);
  int value = 0;
  EXPECT_STREQ(reader.readString(), "GRID");
  EXPECT_TRUE(reader.readInt(value));
  EXPECT_EQ(value, 5);
  reader.reset();
  EXPECT_STREQ(reader.readString(), "GRID");
  EXPECT_TRUE(reader.readInt(value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(reader.readInt(value));
  EXPECT_EQ(value, 7);
  EXPECT_STREQ(reader.readString(), "last");
  reader.resetFile();
  EXPECT_EQ(reader.getLineCount(), 0);
  EXPECT_STREQ(reader.readString(), "first");
  EXPECT_STREQ(reader.readLine(), "GRID 5 7\n");
  EXPECT_STREQ(reader.readLine(), "last\n");
  EXPECT_EQ(reader.readLine(), nullptr);
  EXPECT_STREQ(reader.getLine(), "last\n");  // kept at end of file
}

TEST(FreeFormattedReader, LongLinesAndTokensAreReadWhole) {
  ScratchDir scratch;
  std::string longToken(10000, 'a');
  std::string longLine;
  for (int i = 0; i < 2000; ++i) longLine += std::to_string(i % 10) + "bcd ";
  longLine.back() = 'e';  // 10000 characters, the last in a token
  writeFile("in.txt", longToken + "\n" + longLine + "\nend\n");
  io::FreeFormattedReader reader("in.txt");
  EXPECT_EQ(std::string(reader.readString()), longToken);
  ASSERT_EQ(longLine.size(), 10000u);
  EXPECT_EQ(std::string(reader.readLine()), longLine + "\n");
  EXPECT_EQ(reader.getLineCount(), 2);
  int count = 0;
  std::string last;
  for (std::string t = reader.readString(); t != "end"; t = reader.readString()) {
    ++count;
    last = t;
    ASSERT_LT(count, 3000);
  }
  EXPECT_EQ(count, 2000);  // tokens of 4 characters and a blank
  EXPECT_EQ(last, "9bcde");
}

TEST(FreeFormattedReader, FailedOpenIsReportedAndReadsAsEnd) {
  ScratchDir scratch;
  testing::internal::CaptureStderr();
  io::FreeFormattedReader reader("absent.msh");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The file absent.msh was not opened\n");
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(reader.readLine(), nullptr);
  EXPECT_STREQ(reader.readString(), "");
  int value = 3;
  EXPECT_FALSE(reader.readInt(value));
  EXPECT_EQ(value, 3);
}

TEST(FreeFormattedReader, CallersFileIsOpenedAndClosed) {
  ScratchDir scratch;
  writeFile("in.txt", "4 5\n");
  io::File file("in.txt", io::File::TEXT_FILE);
  {
    io::FreeFormattedReader reader(&file);
    EXPECT_TRUE(reader.isOpen());
    int a = 0, b = 0;
    EXPECT_TRUE(reader.readInt(a) && reader.readInt(b));
    EXPECT_EQ(a + b, 9);
  }
  EXPECT_EQ(file.getOpenState(), 0);
}

TEST(FreeFormattedReader, PrintErrorWritesPositionToCheckLog) {
  ScratchDir scratch;
  writeFile("in.txt", "ab cd ef\n");
  utility::Checker checker;
  io::FreeFormattedReader reader("in.txt");
  reader.readString();
  reader.readString();
  reader.printError();
  EXPECT_EQ(testsupport::readFile("check"), "error occurred in Line No. 1, position 6\n");
}
