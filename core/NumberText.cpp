#include "core/NumberText.h"

#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstring>

namespace io {

namespace {

// Right-justifies the text [begin, end) in a field of width characters.
char* padLeft(char* begin, char* end, int width) {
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
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    char* at = room(static_cast<size_t>(length) + 1);
    std::vsnprintf(at, static_cast<size_t>(length) + 1, format, again);
    advance(at + length);
  }
  va_end(again);
}

bool BlockWriter::flush() {
  if (!text_.empty()) {
    if (stream_ == nullptr || std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size())
      failed_ = true;
    text_.clear();
  }
  return !failed_;
}

}  // namespace io
