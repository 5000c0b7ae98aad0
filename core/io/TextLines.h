#pragma once
// The lines of a text file as every reader of the engine takes them. A line
// ends at a line feed, at a CR LF or at a lone CR (the line end of old Mac
// files), so a file reads the same whichever of the three its editor wrote;
// the end is no part of the line. A UTF-8 byte-order mark before the first
// line (Windows editors write one) is read as nothing. Every other byte, a NUL
// included, belongs to its line, so what a line holds is what the file shows.
#include <cstdio>
#include <string>
#include <string_view>

namespace io {

// The UTF-8 byte-order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class TextLines {
 public:
  // Opens the file for reading; isOpen() tells whether it could be.
  explicit TextLines(const std::string& path);
  // Reads a stream the caller owns and keeps open, from where it stands;
  // it reads ahead, so the stream is the reader's alone while it reads.
  explicit TextLines(std::FILE* stream);
  // Reads a text held in memory; the text outlives the reader.
  static TextLines ofText(std::string_view text);
  ~TextLines();
  TextLines(TextLines&& other) noexcept;
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  TextLines& operator=(TextLines&&) = delete;

  bool isOpen() const { return stream != nullptr || memory; }
  // The next line without its end; false at the end of the file (or on a
  // read error: failed() then tells).
  bool next(std::string& line);
  // As next(), with a line feed for the line's end when it has one (as the
  // mesh readers take a line), and in `control` the column of its first
  // control character (as firstControlCharacter finds it; npos for none),
  // found in the same pass that finds its end. `line` and `control` are
  // left as they are at the end of the file.
  bool nextWithEnd(std::string& line, std::size_t& control);
  // The number (from 1) of the line last read.
  int number() const { return lines; }
  // Whether the line last read ended with a line end, not with the file.
  bool lineEnded() const { return ended; }
  bool failed() const { return stream != nullptr && std::ferror(stream) != 0; }
  // Back to the first line of a file (the stream is rewound).
  void rewind();

 private:
  TextLines() = default;
  bool refill();

  std::FILE* stream = nullptr;
  bool owned = false;
  bool memory = false;
  // The bytes read and not yet split into lines (text + position up to
  // text + length): a block of the file, or the whole text held in memory.
  const char* text = nullptr;
  std::size_t length = 0;
  std::size_t position = 0;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::string_view held;
  bool started = false;
  bool drained = false;  // no more bytes to read: the rest is split as it is
  bool ended = false;
  int lines = 0;
};

}  // namespace io
