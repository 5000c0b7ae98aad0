#include "core/io/FreeFormattedWriter.h"

#include <string>

#include "TestSupport.h"

using testsupport::readFile;
using testsupport::ScratchDir;

TEST(FreeFormattedWriter, BuildsLinesFromPieces) {
  ScratchDir scratch;
  {
    io::FreeFormattedWriter writer("out.txt");
    ASSERT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.writeInt(7, "%5d"), 5);
    EXPECT_EQ(writer.writeDouble(1.5, nullptr), 3);
    writer.writeLine();
    EXPECT_EQ(writer.writeInt(-3, nullptr), 2);
    EXPECT_EQ(writer.writeString(","), 1);
    EXPECT_EQ(writer.append("z"), 1);
    writer.writeLine();
    writer.writeHeader("header");
  }
  EXPECT_EQ(readFile("out.txt"), "    71.5\n-3,z\nheader\n");
}

TEST(FreeFormattedWriter, TextsAreWrittenUnchanged) {
  ScratchDir scratch;
  {
    io::FreeFormattedWriter writer("out.txt");
    writer.writeString("discarded");
    writer.writeLine("100% %d %s");  // replaces the built line
    writer.writeLine();
    writer.writeLine("   100\n<NULL>\n4.41,");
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
      expected += std::string(6 - std::to_string(i).size(), ' ') +
                  std::to_string(i);
    }
    EXPECT_EQ(writer.getLength(), 3000);
    writer.writeLine();
  }
  EXPECT_EQ(readFile("out.txt"), expected + "\n");
}

TEST(FreeFormattedWriter, FailedOpenIsReportedAndWritesDropped) {
  ScratchDir scratch;
  testing::internal::CaptureStderr();
  io::FreeFormattedWriter writer("no_such_dir/out.txt");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The file no_such_dir/out.txt was not opened\n");
  EXPECT_FALSE(writer.isOpen());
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
  }
  EXPECT_EQ(file.getOpenState(), 0);
  EXPECT_EQ(readFile("out.txt"), "new\n");
}
