#pragma once
// What every fuzz target shares: a private scratch directory that each input
// runs in, the input bytes written to a named file there, and a fresh
// configuration record per input. The process stays in the directory the
// fuzzer was started in between inputs, so relative corpus directories and
// dictionaries work as given. Readers end a bad file with an error code or a
// standard exception; those are the expected outcomes, so every target
// catches them (all but a failed allocation).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace fuzzsupport {

// Runs one input in the scratch directory (made on first use) with a fresh
// configuration record; the destructor goes back to the start directory.
class InputScope {
 public:
  InputScope();
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
};

void writeInput(const char* path, const uint8_t* data, size_t size);

// Runs a reader; an error code or exception is the reader's refusal. A
// request for more memory than exists (std::bad_alloc, or a length no
// container can hold) is none: the reader sized something from a count the
// input's bytes do not back, so the input is kept as a crash.
template <typename Read>
void refusalIsFine(Read read) {
  try {
    read();
  } catch (const std::bad_alloc&) {
    std::abort();
  } catch (const std::length_error&) {
    std::abort();
  } catch (...) {
  }
}

}  // namespace fuzzsupport
