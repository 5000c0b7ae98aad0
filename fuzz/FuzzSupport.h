#pragma once
// What every fuzz target shares: a private scratch directory entered once,
// the input bytes written to a named file there, and a fresh configuration
// record per input. Readers end a bad file with an error code or a standard
// exception; those are the expected outcomes, so every target catches them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Conditions.h"
#include "core/ElementType.h"

namespace fuzzsupport {

inline void enterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  char pattern[] = "/tmp/velostra_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  fem::ElementType::initializeElementType();
  entered = true;
}

inline void writeInput(const char* path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Starts one input: scratch directory, fresh record.
inline void startInput() {
  enterScratchDirectory();
  controller::resetConditions();
}

// Runs a reader; an error code or exception is the reader's refusal.
template <typename Read>
void refusalIsFine(Read read) {
  try {
    read();
  } catch (...) {
  }
}

}  // namespace fuzzsupport
