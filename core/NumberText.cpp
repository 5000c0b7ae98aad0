/*
 * Formats numbers into buffers supplied by the caller and writes text to a stream. putInt and
 * putExp return the end of the field and add no terminating null, so calls can be chained.
 */
#include "core/NumberText.h"

#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstring>

namespace io {

namespace {

// Right-justifies the text [begin, end) in a field of width characters.
char* padLeft(char* begin, char* end, int width) {
  // Text wider than the field is kept whole. "-42" in width 6 moves up 3 places, overlapping
  // itself at other widths, hence memmove.
  const long length = end - begin;
  if (width <= length) return end;
  const long pad = width - length;
  std::memmove(begin + pad, begin, static_cast<size_t>(length));
  std::memset(begin, ' ', static_cast<size_t>(pad));
  return begin + width;
}

}  // namespace

char* putInt(char* out, long long value, int width) {
  char* end = std::to_chars(out, out + kMaxNumberText, value).ptr;
  return padLeft(out, end, width);
}

char* putExp(char* out, double value, int precision, int width, char sign) {
  char* at = out;
  // The sign flag applies to every value without a minus sign, NaN and
  // infinity included, as printf does.
  if (sign != 0 && !std::signbit(value)) *at++ = sign;
  char* end = std::to_chars(at, out + kMaxNumberText, value, std::chars_format::scientific, precision).ptr;
  return padLeft(out, end, width);
}

void BlockWriter::print(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args; the retry for long text needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The terminating null takes one place, so 511 characters fit here and 512 take the longer path.
  if (length > 0 && static_cast<size_t>(length) < sizeof text) {
    put(text, static_cast<size_t>(length));
  } else if (length > 0) {
    std::string longer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&longer[0], longer.size(), format, again);
    put(longer.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

void BlockWriter::write(const char* text, size_t n) {
  if (n == 0) return;
  // Cleared so that a stale errno is not taken for this failure's cause; error_ keeps the first
  // failure only.
  errno = 0;
  if (stream_ == nullptr || std::fwrite(text, 1, n, stream_) != n) {
    if (!failed_) error_ = errno != 0 ? errno : EIO;
    failed_ = true;
  }
}

}  // namespace io
