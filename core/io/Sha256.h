#pragma once
// SHA-256 (FIPS 180-4) of bytes and of files: the digest by which a
// hand-over file is recognised as the one its fingerprint vouches for.
// Computed by the system's libcrypto, which uses the processor's SHA
// instructions where it has them: hand-over files run to hundreds of
// megabytes.
#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace io {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(const void* data, std::size_t size);
  // The digest of everything added, as 64 lower-case hex digits; the object
  // is spent afterwards.
  std::string hex();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context;
};

// The digest of a file's bytes; empty when it cannot be opened or read whole.
std::string sha256OfFile(const std::string& path);

}  // namespace io
