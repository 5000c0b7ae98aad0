/*
 * Drives io::FreeFormattedWriter on files in a scratch directory and compares the whole text that
 * ends up under each name. Pieces gather in a current line until writeLine() ends it, while lines
 * composed in place go through beginLine(), continueLine() and endLine(). The text appears under
 * its name only at close(), so the tests close the writer before they read the file back. The
 * other cases give up a writer by a failed open or by an exception.
 */
#include "core/io/FreeFormattedWriter.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

using testsupport::readFile;
using testsupport::ScratchDir;

TEST(FreeFormattedWriter, BuildsLinesFromPieces) {
  ScratchDir scratch;
  {
    io::FreeFormattedWriter writer("out.txt");
    ASSERT_TRUE(writer.isOpen());
    // The return value is the number of characters added, padding included: 7 in "%5d" gives 5. A
    // null format gives 1.5 as "1.5", so 3, and with no separator the two join as "    71.5".
    EXPECT_EQ(writer.writeInt(7, "%5d"), 5);
    EXPECT_EQ(writer.writeDouble(1.5, nullptr), 3);
    writer.writeLine();
    EXPECT_EQ(writer.writeInt(-3, nullptr), 2);
    EXPECT_EQ(writer.writeString(","), 1);
    EXPECT_EQ(writer.append("z"), 1);
    writer.writeLine();
    writer.writeHeader("header");    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(readFile("out.txt"), "    71.5\n-3,z\nheader\n");
}

TEST(FreeFormattedWriter, TextsAreWrittenUnchanged) {
  ScratchDir scratch;
  {
    io::FreeFormattedWriter writer("out.txt");
    writer.writeString("discarded");
    writer.writeLine("100% %d %s");  // replaces the built line
    // The line is empty here because the call before also cleared the built piece, so this one
    // gives the blank second line.
    writer.writeLine();
    writer.writeLine("   100\n<NULL>\n4.41,");    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(readFile("out.txt"), "100% %d %s\n\n   100\n<NULL>\n4.41,\n");
}

TEST(FreeFormattedWriter, LongLinesAreKeptWhole) {
  ScratchDir scratch;
  std::string expected;
  {
    io::FreeFormattedWriter writer("out.txt");
    for (int i = 0; i < 500; ++i) {
      writer.writeInt(i, "%6d");
      // Pads as "%6d" does: 42 gets 6 - 2 = 4 blanks. 500 numbers of 6 characters make the 3000
      // checked below.
      expected += std::string(6 - std::to_string(i).size(), ' ') +
                  std::to_string(i);
    }
    EXPECT_EQ(writer.getLength(), 3000);
    writer.writeLine();    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(readFile("out.txt"), expected + "\n");
}

TEST(FreeFormattedWriter, FailedOpenIsReportedAndWritesDropped) {
  ScratchDir scratch;
  // Capture has to start before the constructor, which is where the message is printed.
  testing::internal::CaptureStderr();
  io::FreeFormattedWriter writer("no_such_dir/out.txt");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The file no_such_dir/out.txt was not opened\n");
  EXPECT_FALSE(writer.isOpen());
  // With no file open, these calls need only return; the lack of checks is deliberate.
  writer.writeInt(1, nullptr);
  writer.writeLine();
  writer.writeLine("x");
  writer.flushFile();
}

TEST(FreeFormattedWriter, CallersFileIsReplacedWhenClosed) {
  ScratchDir scratch;
  testsupport::writeFile("out.txt", "old\n");
  io::File file("out.txt", io::File::TEXT_FILE);
  {
    io::FreeFormattedWriter writer(&file);
    writer.writeLine("new");
    writer.flushFile();
    EXPECT_EQ(readFile("out.txt"), "old\n");  // put in place when closed whole
    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(file.getOpenState(), 0);
  EXPECT_EQ(readFile("out.txt"), "new\n");
}

// A writer destroyed before its close (an exception while it wrote) writes
// neither its collected blocks nor closing lines: the earlier file stays as
// it was, a new one is not created, and no temporary name is left, whether
// the writer owns its file or writes the caller's.
TEST(FreeFormattedWriter, AWriterDestroyedBeforeItsCloseLeavesTheEarlierFile) {
  ScratchDir scratch;
  testsupport::writeFile("old.txt", "earlier\n");
  for (const char* name : {"old.txt", "new.txt"}) {
    for (const bool owned : {true, false}) {
      SCOPED_TRACE(std::string(name) + (owned ? " owned" : " the caller's"));
      // Only the caller's runs hand this object to the writer; in the owned runs the writer opens
      // the name itself.
      io::File file(name, io::File::TEXT_FILE);
      try {
        std::unique_ptr<io::FreeFormattedWriter> writer =
            owned ? std::make_unique<io::FreeFormattedWriter>(name) : std::make_unique<io::FreeFormattedWriter>(&file);
        writer->writeLine("first");
        writer->beginBlocks();
        writer->writeLine("collected");
        // Unwinding destroys the unique_ptr with the block still open and close() not called.
        throw std::runtime_error("cut");
      } catch (const std::runtime_error&) {
      }
      EXPECT_FALSE(file.isOpen());
    }
  }
  EXPECT_EQ(readFile("old.txt"), "earlier\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  // Comparing the full listing catches both a created new.txt and a leftover temporary, whatever
  // its name.
  EXPECT_EQ(names, std::vector<std::string>{"old.txt"});
}

// Lines composed in place, with and without blocks, longer than one room
// too: the same text either way, in order with the writer's other lines.
TEST(FreeFormattedWriter, LinesComposedInPlaceKeepTheirOrder) {
  ScratchDir scratch;
  std::string expected = "head\n";
  for (int i = 0; i < 3; ++i) {
    expected += std::to_string(i);
    for (int k = 0; k < 3000; ++k) expected += k % 10 == 0 ? ' ' : 'x';
    expected += "\n";
  }
  expected += "tail\n";
  for (bool blocked : {false, true}) {
    {
      io::FreeFormattedWriter writer("out.txt");
      writer.writeLine("head");
      if (blocked) writer.beginBlocks();
      for (int i = 0; i < 3; ++i) {
        char* at = writer.beginLine(8);
        *at++ = static_cast<char>('0' + i);
        for (int run = 0; run < 3; ++run) {
          // Room is asked for before each run, and the place may move, so writing must go on from
          // the returned pointer. The blank pattern restarts with each run yet matches the
          // expected 3000 characters, as 1000 is a multiple of 10.
          at = writer.continueLine(at, 1000);
          for (int k = 0; k < 1000; ++k) *at++ = k % 10 == 0 ? ' ' : 'x';
        }
        // The end pointer tells how much was composed; the line feed is added here, not by the
        // loop.
        writer.endLine(at);
      }
      if (blocked) writer.endBlocks();
      writer.writeLine("tail");
      EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(readFile("out.txt"), expected) << (blocked ? "in blocks" : "line by line");
  }
}
