/*
 * Feeds bytes through one libcrypto context from construction to hex(), turning a failed library
 * call into an exception; sha256OfFile() drives it in chunks of one mebibyte.
 */
#include "core/io/Sha256.h"
#include "core/io/ReadableFile.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>
#include <vector>

namespace io {

void Sha256::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context(EVP_MD_CTX_new()) {
  if (!context) throw std::bad_alloc();
  if (EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256: libcrypto cannot start a digest");
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, std::size_t size) {
  if (size > 0 && EVP_DigestUpdate(context.get(), data, size) != 1)
    throw std::runtime_error("SHA-256: libcrypto cannot add to a digest");
}

std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 32)
    throw std::runtime_error("SHA-256: libcrypto cannot end a digest");
  char text[65];
  // Each call writes two digits and a terminator, so the last one, at offset 62, ends exactly at
  // text[64].
  for (unsigned int i = 0; i < length; ++i) std::snprintf(text + 2 * i, 3, "%02x", static_cast<unsigned>(digest[i]));
  return std::string(text, 64);
}

std::string sha256OfFile(const std::string& path) {
  io::requireRegularIfPresent(path);
  std::ifstream file(path, std::ios::binary);
  if (!file) return "";
  Sha256 digest;
  std::vector<char> buffer(1 << 20);
  // A short last chunk makes read() fail with gcount() positive, so it is still added: 1,048,577
  // bytes take one full read and one of a single byte. An empty file yields the digest of no
  // bytes.
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0)
    digest.add(buffer.data(), static_cast<std::size_t>(file.gcount()));
  if (file.bad()) return "";
  return digest.hex();
}

}  // namespace io
