#pragma once
// SHA-256 (FIPS 180-4) of bytes and of files: the digest by which a
// hand-over file is recognised as the one its fingerprint vouches for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace io {

class Sha256 {
 public:
  Sha256();
  void add(const void* data, std::size_t size);
  // The digest of everything added, as 64 lower-case hex digits; the object
  // is spent afterwards.
  std::string hex();

 private:
  void compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state;
  unsigned char pending[64];
  std::size_t pendingSize = 0;
  std::uint64_t totalBytes = 0;
};

// The digest of a file's bytes; empty when it cannot be opened or read whole.
std::string sha256OfFile(const std::string& path);

}  // namespace io
