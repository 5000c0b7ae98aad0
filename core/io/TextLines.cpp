#include "core/io/TextLines.h"

#include <stdio.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace io {

TextLines::TextLines(const std::string& path) : stream(std::fopen(path.c_str(), "rb")), owned(true) {}

TextLines::TextLines(std::FILE* s) : stream(s) {}

TextLines TextLines::ofText(std::string_view text) {
  TextLines lines;
  lines.memory = true;
  lines.held = text;
  return lines;
}

TextLines::TextLines(TextLines&& other) noexcept
    : stream(std::exchange(other.stream, nullptr)),
      owned(std::exchange(other.owned, false)),
      memory(other.memory),
      text(other.text),
      length(other.length),
      position(other.position),
      buffer(std::exchange(other.buffer, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      held(other.held),
      started(other.started),
      ended(other.ended),
      lines(other.lines) {}

TextLines::~TextLines() {
  if (owned && stream != nullptr) std::fclose(stream);
  std::free(buffer);
}

bool TextLines::refill() {
  // At the end the last piece stays used up, so every later read ends too.
  if (memory) {
    if (started) return false;
    text = held.data();
    length = held.size();
  } else {
    if (stream == nullptr) return false;
    // getline counts the bytes it read: a NUL is part of the line, not its end.
    const ssize_t read = getline(&buffer, &capacity, stream);
    if (read <= 0) return false;
    text = buffer;
    length = static_cast<std::size_t>(read);
  }
  position = 0;
  if (!started && std::string_view(text, length).substr(0, kByteOrderMark.size()) == kByteOrderMark)
    position = kByteOrderMark.size();
  started = true;
  return true;
}

bool TextLines::next(std::string& line) {
  while (text == nullptr || position >= length)
    if (!refill()) return false;
  const char* from = text + position;
  const std::size_t rest = length - position;
  const char* feed = static_cast<const char*>(std::memchr(from, '\n', rest));
  const std::size_t end = feed != nullptr ? static_cast<std::size_t>(feed - from) : rest;
  const char* cr = static_cast<const char*>(std::memchr(from, '\r', end));
  ++lines;
  ended = true;
  if (cr != nullptr) {
    const std::size_t at = static_cast<std::size_t>(cr - from);
    line.assign(from, at);
    // A CR directly before the line feed is half of a CR LF; any other ends
    // a line on its own.
    position += at + (at + 1 == end && feed != nullptr ? 2 : 1);
  } else {
    line.assign(from, end);
    ended = feed != nullptr;
    position += end + (ended ? 1 : 0);
  }
  return true;
}

void TextLines::rewind() {
  if (stream != nullptr) std::rewind(stream);
  text = nullptr;
  length = position = 0;
  started = false;
  ended = false;
  lines = 0;
}

}  // namespace io
