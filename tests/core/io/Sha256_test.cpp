/*
 * Checks SHA-256 digests, as hex text, against fixed expected values. Text in memory goes through
 * a fresh io::Sha256 for each digest, in one add or in many, and then hex; a file goes through
 * sha256OfFile. The generated byte pattern feeds both ways, so its 1000-byte digest must come out
 * the same from memory and from disk.
 */
#include "core/io/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::string digestOf(const std::string& text) {
  io::Sha256 digest;
  digest.add(text.data(), text.size());
  return digest.hex();
}

// Bytes (7 i + 3) mod 256: lengths around the 56- and 64-byte edges of the
// padding. The expected digests are Python's hashlib.sha256 of the same bytes.
std::string pattern(int length) {
  std::string bytes;
  // 7 is odd, so the values repeat only after 256 bytes and neighbouring 64-byte blocks differ: i
  // = 36 gives 255, i = 37 wraps to 6.
  for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) % 256));
  return bytes;
}

}  // namespace

TEST(Sha256, StandardVectors) {
  EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(digestOf(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PaddingEdgesAndPiecewiseInputAgreeWithHashlib) {
  // Padding adds one byte and an 8-byte length: 55 + 9 = 64 fills one block, while 56 needs a
  // second; 119 and 120 repeat this one block later.
  const std::vector<std::pair<int, const char*>> cases = {
      {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {57, "35df609437dcfea3279283ab79fd554e2bf78f8f7ae2de532d8ee300b09e8f73"},
      {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
      {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
      {128, "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
      {1000, "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371"},
  };
  for (const auto& [length, expected] : cases) {
    const std::string bytes = pattern(length);
    EXPECT_EQ(digestOf(bytes), expected) << length;
    // Added in uneven pieces, the digest is the same.
    io::Sha256 piecewise;
    // Piece sizes run 1, 2, up to 13, then 1 again; min cuts the last one, so 56 bytes end with a
    // piece of 1 after 1 + ... + 10 = 55.
    for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 13 + 1)
      piecewise.add(bytes.data() + at, std::min(step, bytes.size() - at));
    EXPECT_EQ(piecewise.hex(), expected) << length;
  }
}

TEST(Sha256, FileDigestAndUnreadableFile) {
  testsupport::ScratchDir scratch;
  {
    // The inner scope closes the stream, so the bytes are flushed before the file is digested.
    std::ofstream file("bytes.bin", std::ios::binary);
    const std::string bytes = pattern(1000);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(io::sha256OfFile("bytes.bin"), "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371");
  EXPECT_EQ(io::sha256OfFile("missing.bin"), "");
}
