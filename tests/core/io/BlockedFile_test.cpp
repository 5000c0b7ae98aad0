/*
 * Checks that binary records written through a BlockedReadWriter have the expected bytes, read
 * back unchanged, and are handled as agreed when an open, a read or a write is cut short. A
 * BlockedFile holds the name and is passed by pointer to a BlockedReadWriter, whose second
 * argument picks the direction: 0 writes, 1 reads. The constructor opens the file, and written
 * data is found under its name only after the writer's close(), so each round trip closes the
 * writer before it reads. The tests use relative names, so a ScratchDir has to exist before the
 * first file is made.
 */
#include "core/io/BlockedFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/io/BlockedReadWriter.h"

using io::BlockedFile;
using io::BlockedReadWriter;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using testsupport::readFile;
using testsupport::ScratchDir;

namespace {

// The bytes of a value in the machine's order (little-endian on the target).
template <typename T>
std::string bytesOf(T value) {
  std::string s(sizeof value, '\0');
  // Copying the object's bytes works for integers and doubles alike without an aliasing cast; T
  // has to be trivially copyable.
  std::memcpy(&s[0], &value, sizeof value);
  return s;
}

// Leaves a file of 36 bytes: the header 7, 2 with two doubles (8 + 16), the header 8, 0 with no
// values (8), and the terminator (4). The second number of a header is the count of doubles after
// it. A failed ASSERT returns from this helper only, so the calling test still runs on to its own
// checks.
void writeTwoRecords() {
  BlockedFile file("scratch", io::File::BLOCKED_FILE);
  BlockedReadWriter writer(&file, 0);
  ASSERT_TRUE(writer.isOpen());
  int32_t head[2] = {7, 2};
  double values[2] = {1.0, 2.0};
  EXPECT_EQ(writer.writeBlockData(head, sizeof(int32_t), 2), 8u);
  EXPECT_EQ(writer.writeBlockData(values, sizeof(double), 2), 16u);
  int32_t second[2] = {8, 0};
  writer.writeBlockData(second, sizeof(int32_t), 2);
  writer.writeBlockData(values, sizeof(double), 0);  // nothing
  EXPECT_EQ(writer.writeTerminater(), 4u);
  EXPECT_TRUE(writer.close());
}

}  // namespace

TEST(BlockedFile, ByteLayoutOfTwoRecords) {
  ScratchDir scratch;
  writeTwoRecords();
  // The parts start at offsets 0 (first header), 8 (doubles), 24 (second header) and 32
  // (terminator). The empty value block of the second record adds nothing between the last two.
  std::string expected = bytesOf<int32_t>(7) + bytesOf<int32_t>(2) + bytesOf(1.0) +
                         bytesOf(2.0) + bytesOf<int32_t>(8) + bytesOf<int32_t>(0) +
                         std::string(4, '\xFF');
  // Little-endian layout spelled out: 07 00 00 00, 02 00 00 00, 1.0 = 00..F0 3F.
  const unsigned char head[] = {7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  std::string bytes = readFile("scratch");
  // Stops the test on a wrong size, since the loops below index up to byte 35.
  ASSERT_EQ(bytes.size(), 36u);
  for (size_t i = 0; i < sizeof head; ++i)
    EXPECT_EQ(static_cast<unsigned char>(bytes[i]), head[i]) << "byte " << i;
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  // The terminator is the integer -1, whose four bytes are all FF, so it looks the same in either
  // byte order.
  for (size_t i = 32; i < 36; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), 0xFF);
}

TEST(BlockedFile, ReadBackUntilTerminatorAndEnd) {
  ScratchDir scratch;
  writeTwoRecords();
  BlockedFile file("scratch", io::File::BLOCKED_FILE);
  BlockedReadWriter reader(&file, 1);
  int32_t head[2];
  double values[2];
  EXPECT_EQ(reader.readBlockData(head, sizeof(int32_t), 2), 8u);
  EXPECT_EQ(head[0], 7);
  ASSERT_EQ(head[1], 2);
  EXPECT_EQ(reader.readBlockData(values, sizeof(double), 2), 16u);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(reader.readBlockData(head, sizeof(int32_t), 2), 8u);
  EXPECT_EQ(head[0], 8);
  EXPECT_EQ(head[1], 0);
  // Just 4 bytes are left here, less than a whole header. Reading the first integer alone lets a
  // reader tell the terminator from another record before it asks for the count.
  int32_t first = 0;
  EXPECT_EQ(reader.readBlockData(&first, sizeof first, 1), 4u);
  EXPECT_EQ(first, BlockedReadWriter::terminater);
  EXPECT_EQ(first, -1);
  CaptureStderr();
  EXPECT_EQ(reader.readBlockData(&first, sizeof first, 1), 0u);  // at end: no message
  // A count of zero gives the same 0 as the end of the file, so the return value alone does not
  // tell the two apart.
  EXPECT_EQ(reader.readBlockData(&first, sizeof first, 0), 0u);
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(BlockedFile, LargeRecordRoundTrip) {
  ScratchDir scratch;
  std::vector<double> out(300);
  // Subtracting a third gives values with no exact decimal or short binary form, so a lost or
  // swapped byte shows up in the comparison of bytes below.
  for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5 * static_cast<double>(i) - 1.0 / 3.0;
  {
    // The inner scope destroys the writer and then its file before the same name is opened for
    // reading.
    BlockedFile file("big", io::File::BLOCKED_FILE);
    BlockedReadWriter writer(&file, 0);
    EXPECT_EQ(writer.writeBlockData(out.data(), sizeof(double), out.size()), 2400u);
    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(readFile("big").size(), 2400u);
  std::vector<double> in(300, 0.0);
  BlockedFile file("big", io::File::BLOCKED_FILE);
  BlockedReadWriter reader(&file, 1);
  EXPECT_EQ(reader.readBlockData(in.data(), sizeof(double), in.size()), 2400u);
  EXPECT_EQ(std::memcmp(in.data(), out.data(), 2400), 0);
  reader.rewindBlockData();
  // Offsets count bytes, not elements: 2392 is 2400 - 8, the start of the last of the 300 doubles.
  EXPECT_EQ(reader.seekBlockData(2392, SEEK_SET), 0);
  double lastValue = 0;
  EXPECT_EQ(reader.readBlockData(&lastValue, sizeof lastValue, 1), 8u);
  EXPECT_EQ(lastValue, out.back());
}

TEST(BlockedFile, ShortReadIsReported) {
  ScratchDir scratch;
  // 1500 bytes hold 187 doubles and half of another. The read returns the bytes it got, not whole
  // elements, so a caller has to compare the result with the 2400 it asked for.
  testsupport::writeFile("cut", std::string(1500, 'a'));
  BlockedFile file("cut", io::File::BLOCKED_FILE);
  BlockedReadWriter reader(&file, 1);
  std::vector<double> values(300);
  CaptureStderr();
  EXPECT_EQ(reader.readBlockData(values.data(), sizeof(double), values.size()), 1500u);
  EXPECT_EQ(GetCapturedStderr(), "**** Error in readBlockData: 1500 of 2400 bytes read from cut ****\n");
}

TEST(BlockedFile, FailedOpenIsReported) {
  ScratchDir scratch;
  BlockedFile file("absent", io::File::BLOCKED_FILE);
  // The capture has to start before the reader is made, because its constructor tries the open and
  // prints the message.
  CaptureStderr();
  BlockedReadWriter reader(&file, 1);
  EXPECT_EQ(GetCapturedStderr(), "The file absent was not opened\n");
  EXPECT_FALSE(reader.isOpen());
  int32_t value = 5;
  EXPECT_EQ(reader.readBlockData(&value, sizeof value, 1), 0u);
  // A reader that is not open leaves the caller's buffer as it was.
  EXPECT_EQ(value, 5);
}

TEST(BlockedFile, DefaultsAndBlockBuffer) {
  ScratchDir scratch;
  BlockedFile unnamed;
  EXPECT_EQ(unnamed.getFileType(), io::File::BLOCKED_FILE);
  EXPECT_EQ(unnamed.getBlockSize(), 327600u);
  EXPECT_FALSE(unnamed.isBuffered());
  testsupport::writeFile("data", std::string(100, 'b'));
  BlockedFile file("data", io::File::BLOCKED_FILE);
  ASSERT_TRUE(file.readOpen());
  // The result is the number of bytes loaded, here the whole 100-byte file, and not the block size
  // of 327600.
  EXPECT_EQ(file.startReadBlock(), 100u);
  file.close();
}

// A writer destroyed before its close (an exception between two records)
// puts nothing in place: the earlier scratch file stays whole, a new one is
// not created, and no temporary name is left.
TEST(BlockedFile, AWriterDestroyedBeforeItsCloseLeavesTheEarlierFileWhole) {
  ScratchDir scratch;
  writeTwoRecords();
  const std::string whole = readFile("scratch");
  ASSERT_EQ(whole.size(), 36u);
  // The first name already has a complete file and the second has none, so both replacing and
  // creating are tried.
  for (const char* name : {"scratch", "fresh"}) {
    BlockedFile file(name, io::File::BLOCKED_FILE);
    try {
      // The writer lives inside the try block, so the throw destroys it before the handler runs;
      // the file outlives it and can still be asked whether it is open.
      BlockedReadWriter writer(&file, 0);
      const int32_t head[2] = {9, 0};
      writer.writeBlockData(head, sizeof(int32_t), 2);
      throw std::runtime_error("element without material");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(readFile("scratch"), whole);
  std::vector<std::string> names;
  // Listing the directory finds a leftover temporary file whatever its name is.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"scratch"});
}
