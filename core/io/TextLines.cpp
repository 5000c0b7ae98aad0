#include "core/io/TextLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The first byte from p on (before `to`) that ends a line or is a control
// character of one: a byte below blank other than a tab, or DEL; `to` when
// none is. A mesh line is passed sixteen bytes at a time.
const char* firstStop(const char* p, const char* to) {
#if defined(__SSE2__)
  const __m128i lastControl = _mm_set1_epi8(0x1f), tab = _mm_set1_epi8('\t'), del = _mm_set1_epi8(0x7f);
  for (; to - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unsigned: a byte is at most 0x1f when the smaller of it and 0x1f is itself.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes);
    const __m128i stop = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, tab), control), _mm_cmpeq_epi8(bytes, del));
    const int found = _mm_movemask_epi8(stop);
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  for (; p != to; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return p;
  }
  return to;
}

}  // namespace

bool TextLines::nextWithEnd(std::string& line, std::size_t& control) {
  // The bytes of the line passed so far (they stay the line's first bytes
  // when a refill moves them) and its first control character among them.
  std::size_t passed = 0;
  std::size_t firstControl = std::string::npos;
  for (;;) {
    if (text != nullptr && position < length) {
      const char* const from = text + position;
      const char* const to = text + length;
      const char* p = firstStop(from + passed, to);
      for (; p != to; p = firstStop(p + 1, to)) {
        const bool feed = *p == '\n';
        if (!feed && *p != '\r') {
          if (firstControl == std::string::npos) firstControl = static_cast<std::size_t>(p - from);
          continue;
        }
        // Whether a CR is half of a CR LF shows only once its next byte is
        // read: the line is taken up again at its CR.
        if (!feed && p + 1 == to && !drained) break;
        const std::size_t at = static_cast<std::size_t>(p - from);
        if (feed) {
          line.assign(from, at + 1);
        } else {
          line.assign(from, at);
          line += '\n';
        }
        position += at + (!feed && p + 1 != to && p[1] == '\n' ? 2 : 1);
        ++lines;
        ended = true;
        control = firstControl;
        return true;
      }
      passed = static_cast<std::size_t>(p - from);
      if (drained) {
        // The last line, without a line end.
        line.assign(from, passed);
        position = length;
        ++lines;
        ended = false;
        control = firstControl;
        return true;
      }
    } else if (drained) {
      return false;
    }
    if (!refill() && (text == nullptr || position >= length)) return false;
  }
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
