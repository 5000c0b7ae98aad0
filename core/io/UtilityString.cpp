/*
 * Builds text in a fixed array inside the object, with length always the index of the terminator,
 * so every append starts by overwriting it.
 */
#include "core/io/UtilityString.h"

#include <cstring>

namespace utility {

String::String() : length(0) { text[0] = '\0'; }

String::String(const char* t) : length(0) {
  text[0] = '\0';
  append(t);
}

int String::append(const char* t) {
  if (t == nullptr) return 0;
  size_t n = std::strlen(t);
  size_t room = static_cast<size_t>(CAPACITY - length);
  // With length 1000, a five-character text finds room for 3: three are copied and 3 is returned.
  if (n > room) n = room;
  std::memcpy(text + length, t, n);
  length += static_cast<int>(n);
  text[length] = '\0';
  return static_cast<int>(n);
}

char* String::toChar() const {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, static_cast<size_t>(length) + 1);
  return copy;
}

void String::reset() {
  length = 0;
  text[0] = '\0';
}

}  // namespace utility
