// The line layer every text reader of the engine takes its lines from.
#include "core/io/TextLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/io/ControlCharacters.h"

namespace {

using Lines = std::vector<std::string>;

struct Read {
  Lines lines;
  std::vector<bool> ended;
};

Read readAll(io::TextLines& in) {
  Read read;
  for (std::string line; in.next(line);) {
    read.lines.push_back(line);
    read.ended.push_back(in.lineEnded());
    EXPECT_EQ(in.number(), static_cast<int>(read.lines.size()));
  }
  return read;
}

// Each text as a file and as text in memory: the same lines, with whether
// each ended with a line end or with the file.
TEST(TextLines, EveryLineEndAndTheByteOrderMark) {
  const struct {
    std::string text;
    Lines lines;
    std::vector<bool> ended;
  } cases[] = {
      {"a 1\nb 2\n", {"a 1", "b 2"}, {true, true}},
      {"a 1\r\nb 2\r\n", {"a 1", "b 2"}, {true, true}},
      {"a 1\rb 2\r", {"a 1", "b 2"}, {true, true}},
      {"a 1\rb 2", {"a 1", "b 2"}, {true, false}},
      {"a 1\r\rb 2\n", {"a 1", "", "b 2"}, {true, true, true}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {true, true, true, false}},
      {"\xEF\xBB\xBF" "a 1\nb 2\n", {"a 1", "b 2"}, {true, true}},
      {"\xEF\xBB\xBF" "a 1\rb 2\r", {"a 1", "b 2"}, {true, true}},
      {"\xEF\xBB\xBF", {}, {}},
      {"\xEF\xBB\xBF\n", {""}, {true}},
      // A mark past the start is text of its line.
      {"a\n\xEF\xBB\xBF" "b\n", {"a", "\xEF\xBB\xBF" "b"}, {true, true}},
      {std::string("x\0y\rz\n", 6), {std::string("x\0y", 3), "z"}, {true, true}},
      {"", {}, {}},
      {"\n\n", {"", ""}, {true, true}},
  };
  testsupport::ScratchDir scratch;
  for (const auto& c : cases) {
    testsupport::writeFile("t.txt", c.text);
    io::TextLines file("t.txt");
    ASSERT_TRUE(file.isOpen());
    const Read fromFile = readAll(file);
    EXPECT_EQ(fromFile.lines, c.lines) << c.text;
    EXPECT_EQ(fromFile.ended, c.ended) << c.text;
    EXPECT_FALSE(file.failed());
    // The end stays the end, however often it is read.
    std::string after;
    EXPECT_FALSE(file.next(after));
    EXPECT_FALSE(file.next(after));
    io::TextLines memory = io::TextLines::ofText(c.text);
    const Read fromText = readAll(memory);
    EXPECT_EQ(fromText.lines, c.lines) << c.text;
    EXPECT_EQ(fromText.ended, c.ended) << c.text;
  }
}

TEST(TextLines, RewindReadsTheFileAgainFromItsFirstLine) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("t.txt", "\xEF\xBB\xBF" "1\r2\r3");
  io::TextLines in("t.txt");
  std::string line;
  ASSERT_TRUE(in.next(line));
  ASSERT_TRUE(in.next(line));
  in.rewind();
  EXPECT_EQ(readAll(in).lines, (Lines{"1", "2", "3"}));
}

TEST(TextLines, AMissingFileIsNotOpenAndADirectoryFailsItsRead) {
  testsupport::ScratchDir scratch;
  io::TextLines missing("missing.txt");
  EXPECT_FALSE(missing.isOpen());
  std::string line;
  EXPECT_FALSE(missing.next(line));
  io::TextLines directory(".");
  ASSERT_TRUE(directory.isOpen());
  EXPECT_FALSE(directory.next(line));
  EXPECT_TRUE(directory.failed());
}

// A file is read in blocks: lines of every length across the blocks' seams,
// a CR LF split between two blocks among them, read as the text in memory
// splits them, and as many lines as the ends give.
TEST(TextLines, LinesAcrossTheBlocksOfALargeFile) {
  std::string text;
  Lines expected;
  std::mt19937 random(75);
  const char* const ends[] = {"\n", "\r\n", "\r"};
  while (text.size() < 600000) {
    // Mostly short lines, some longer than a block; none empty, so that a
    // lone CR is never followed by a line feed.
    const std::size_t length = 1 + (random() % 50 == 0 ? random() % 200000 : random() % 90);
    std::string line(length, 'x');
    for (char& c : line) c = static_cast<char>('a' + random() % 26);
    expected.push_back(line);
    text += line + ends[random() % 3];
  }
  // A CR LF whose two bytes lie on either side of every seam near 64 KiB.
  for (std::size_t seam = 65535; seam <= 65537; ++seam) {
    std::string split = std::string(seam - 1, 'y') + "\r\nz";
    testsupport::ScratchDir scratch;
    testsupport::writeFile("s.txt", split);
    io::TextLines in("s.txt");
    const Read read = readAll(in);
    EXPECT_EQ(read.lines, (Lines{std::string(seam - 1, 'y'), "z"})) << seam;
    EXPECT_EQ(read.ended, (std::vector<bool>{true, false})) << seam;
  }
  testsupport::ScratchDir scratch;
  testsupport::writeFile("t.txt", text);
  io::TextLines file("t.txt");
  const Read fromFile = readAll(file);
  EXPECT_EQ(fromFile.lines.size(), expected.size());
  EXPECT_TRUE(fromFile.lines == expected);
  EXPECT_FALSE(file.failed());
  file.rewind();
  EXPECT_TRUE(readAll(file).lines == expected);
}

// nextWithEnd gives the lines next() gives, each with a line feed when it
// ended with a line end, and the control character firstControlCharacter
// finds in it: texts of line ends, tabs, NULs, DELs, high bytes and runs of
// letters (lines up to past a block), as files and in memory, every CR LF
// seam near a block's end among them.
TEST(TextLines, NextWithEndSplitsAsNextAndFindsTheFirstControlCharacter) {
  struct Line {
    std::string text;
    std::size_t control;
    bool operator==(const Line& o) const { return text == o.text && control == o.control; }
  };
  const auto plain = [](io::TextLines& in) {
    std::vector<Line> read;
    for (std::string line; in.next(line);) {
      if (in.lineEnded()) line += '\n';
      read.push_back(Line{line, io::firstControlCharacter(line)});
    }
    return read;
  };
  const auto fused = [](io::TextLines& in) {
    std::vector<Line> read;
    std::string line = "kept";
    std::size_t control = 7;
    while (in.nextWithEnd(line, control)) {
      read.push_back(Line{line, control});
      EXPECT_EQ(in.number(), static_cast<int>(read.size()));
      EXPECT_EQ(in.lineEnded(), !line.empty() && line.back() == '\n');
      control = 7;
    }
    // The end leaves both as they were.
    EXPECT_EQ(control, 7u);
    EXPECT_FALSE(in.nextWithEnd(line, control));
    return read;
  };
  const std::string pieces[] = {"\n", "\r\n", "\r", "\t", std::string(1, '\0'), "\x7f", "\x01", "\x1f",
                                " ", "\x80", "\xff", "\xEF\xBB\xBF", "1", "-1"};
  std::mt19937 random(1975);
  std::vector<std::string> texts = {"", "\r", "\n", "a\r", "\xEF\xBB\xBF\r\n\t\x7f"};
  for (int k = 0; k < 300; ++k) {
    std::string text;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      if (random() % 3 == 0) text += std::string(random() % (k % 10 == 0 ? 70000 : 40), 'a' + random() % 26);
      else text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    texts.push_back(text);
  }
  for (std::size_t seam = 65534; seam <= 65538; ++seam) {
    texts.push_back(std::string(seam - 1, 'y') + "\r\nz");
    texts.push_back(std::string(seam - 1, 'y') + "\rz\x02");
    texts.push_back(std::string(seam - 1, 'y') + "\x7f\r");
  }
  testsupport::ScratchDir scratch;
  for (const std::string& text : texts) {
    testsupport::writeFile("t.txt", text);
    io::TextLines reference("t.txt"), file("t.txt");
    const std::vector<Line> expected = plain(reference);
    EXPECT_TRUE(fused(file) == expected) << text.size();
    io::TextLines memory = io::TextLines::ofText(text);
    EXPECT_TRUE(fused(memory) == expected) << text.size();
  }
}

}  // namespace
