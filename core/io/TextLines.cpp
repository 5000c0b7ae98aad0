#include "core/io/TextLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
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
      drained(other.drained),
      ended(other.ended),
      lines(other.lines) {}

TextLines::~TextLines() {
  if (owned && stream != nullptr) std::fclose(stream);
  std::free(buffer);
}

namespace {

// The bytes a stream is read by at a time: a file is split into lines in
// its reader's own buffer, not read a line at a time.
constexpr std::size_t kBlock = std::size_t(1) << 16;

}  // namespace

bool TextLines::refill() {
  if (memory) {
    // The text is one piece, split from its start.
    if (started) return false;
    text = held.data();
    length = held.size();
    position = 0;
    drained = true;
  } else {
    if (stream == nullptr || drained) return false;
    // The bytes not yet split move to the front, and the room after them
    // takes the next bytes of the file (a longer line than the room makes
    // room for twice as much).
    const std::size_t rest = text != nullptr ? length - position : 0;
    if (rest > 0 && position > 0) std::memmove(buffer, buffer + position, rest);
    if (capacity - rest < kBlock) {
      const std::size_t larger = std::max(2 * capacity, rest + kBlock);
      char* grown = static_cast<char*>(std::realloc(buffer, larger));
      if (grown == nullptr) throw std::bad_alloc();
      buffer = grown;
      capacity = larger;
    }
    text = buffer;
    position = 0;
    length = rest;
    // A short read is the end of the file (or a read error: failed() tells).
    const std::size_t read = std::fread(buffer + rest, 1, capacity - rest, stream);
    if (read < capacity - rest) drained = true;
    length += read;
    if (read == 0) return false;
  }
  if (!started && std::string_view(text, length).substr(0, kByteOrderMark.size()) == kByteOrderMark)
    position = kByteOrderMark.size();
  started = true;
  return true;
}

bool TextLines::next(std::string& line) {
  // A line is split once its line feed is among the bytes read, or the
  // file has no more bytes: a CR LF split between two reads stays one end.
  const char* feed = nullptr;
  for (;;) {
    if (text != nullptr && position < length) {
      feed = static_cast<const char*>(std::memchr(text + position, '\n', length - position));
      if (feed != nullptr || drained) break;
    } else if (drained) {
      return false;
    }
    if (!refill()) {
      if (text == nullptr || position >= length) return false;
      break;  // the last line, without a line feed
    }
  }
  const char* from = text + position;
  const std::size_t rest = length - position;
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
  drained = false;
  ended = false;
  lines = 0;
}

}  // namespace io
