#pragma once
// Number formatting for large data files: each function writes exactly what
// snprintf writes for the format named beside it, several times faster.
// The caller's buffer must hold kMaxNumberText characters plus any width.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace io {

constexpr int kMaxNumberText = 40;

// "%*d" (width 0: "%d"). Returns the end of the text; no terminating null.
char* putInt(char* out, long long value, int width = 0);

// "%*.*f" with the given precision (0 to 17) for values below 1e17 in
// magnitude (and NaN and infinities); null for larger values or precisions,
// whose text may not fit: the caller formats those itself.
char* putFixed(char* out, double value, int precision, int width = 0);

// "%*.*e" with the given precision (0 to 17); sign ' ' gives the "% .*e"
// form, '+' the "%+.*e" form, 0 neither. Returns the end of the text.
char* putExp(char* out, double value, int precision, int width = 0, char sign = 0);

// Collects text for a stream and hands it over in large blocks: data files
// are written in blocks, not line by line. A block goes to the stream's file
// in one write, after whatever the stream itself still held, so text printed
// into the stream before or after the writer's keeps its place. A failed
// write is remembered, ends the writing, and is reported by flush, failed()
// and error(): the caller hands error() to the checked close (the stream's
// own error state does not see it).
class BlockWriter {
 public:
  explicit BlockWriter(FILE* stream) : stream_(stream), text_(new char[kBlock + kRoom]) {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Room for n more characters (at most kRoom); advance(end) keeps what
  // was written there.
  char* room(size_t n) {
    if (used_ + n > kBlock + kRoom) flush();
    return text_.get() + used_;
  }
  void advance(char* end) {
    used_ = static_cast<size_t>(end - text_.get());
    if (used_ >= kBlock) flush();
  }
  void put(const char* text, size_t n) {
    if (n > kRoom) {  // a long text goes out whole, after what is collected
      flush();
      write(text, n);
      return;
    }
    char* at = room(n);
    std::memcpy(at, text, n);
    advance(at + n);
  }
  void put(const std::string& text) { put(text.data(), text.size()); }
  void put(char c) {
    if (used_ + 1 > kBlock + kRoom) flush();
    text_[used_++] = c;
    if (used_ >= kBlock) flush();
  }
  // The number as putExp / putInt write it.
  void exp(double value, int precision, int width = 0, char sign = 0) {
    char* at = room(kMaxNumberText + static_cast<size_t>(width > 0 ? width : 0));
    advance(putExp(at, value, precision, width, sign));
  }
  // A few values as exp writes them, separated by `separator`, then a
  // newline (a line of a VTK point table: "%.15e %.15e %.15e\n").
  void expLine(std::initializer_list<double> values, int precision, char separator = ' ') {
    char* at = room(values.size() * (kMaxNumberText + 1) + 1);
    for (double value : values) {
      at = putExp(at, value, precision);
      *at++ = separator;
    }
    if (values.size() == 0) *at++ = '\n';
    else at[-1] = '\n';
    advance(at);
  }
  void integer(long long value, int width = 0) {
    char* at = room(kMaxNumberText + static_cast<size_t>(width > 0 ? width : 0));
    advance(putInt(at, value, width));
  }
  // Headers and other short texts, formatted as printf does.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Writes what is collected; false when any write so far failed.
  bool flush() {
    write(text_.get(), used_);
    used_ = 0;
    return !failed_;
  }
  // Drops what is collected, unwritten: for a file given up.
  void discard() { used_ = 0; }
  bool failed() const { return failed_; }
  // errno of the first failed write (EIO when the library gave none).
  int error() const { return error_; }

  static constexpr size_t kRoom = 4096;

 private:
  static constexpr size_t kBlock = 1 << 16;
  void write(const char* text, size_t n);
  void fail(int error);

  FILE* stream_;
  std::unique_ptr<char[]> text_;
  size_t used_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace io
