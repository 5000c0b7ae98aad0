#pragma once
// Builds output lines from typed pieces. Texts are written as they stand
// (they are data, never printf formats).
#include <memory>
#include <string>
#include <vector>

#include "core/io/Converter.h"
#include "core/io/File.h"
#include "core/io/NumberText.h"

namespace io {

class FreeFormattedWriter : public Converter {
 public:
  // Opens its own file at the path for writing (put in place by close()).
  explicit FreeFormattedWriter(const char* path);
  // Opens the caller's file for writing; the caller keeps ownership.
  explicit FreeFormattedWriter(File* file);
  FreeFormattedWriter(const FreeFormattedWriter&) = delete;
  FreeFormattedWriter& operator=(const FreeFormattedWriter&) = delete;
  virtual ~FreeFormattedWriter();

  // False when the file could not be opened; writes are then dropped, and
  // callers should end their operation.
  bool isOpen() const { return stream != nullptr; }

  // Each appends to the built line and returns the appended length.
  int writeInt(int value, const char* format);      // null format: "%d"
  int writeDouble(double value, const char* format);  // null format: "%.1f"
  int writeString(const char* text);
  int append(const char* text);

  // The built line and a newline; the line is emptied.
  void writeLine();
  // The text and a newline (it may hold newlines); the built line is emptied.
  void writeLine(const char* text);
  void writeLine(const char* text, size_t length);
  // From beginBlocks to endBlocks (or the writer's end) lines are collected
  // and handed to the file in large blocks, for the data sections of large
  // files; a failed block write marks the file's write failure.
  void beginBlocks();
  void endBlocks();
  // A line composed in place, for the data sections of large files:
  // beginLine gives room for up to n characters (n at most
  // BlockWriter::kRoom), in the block between beginBlocks and endBlocks;
  // continueLine(end, n) keeps the line up to end and gives room for n
  // more; endLine(end) ends the line at end with a newline.
  char* beginLine(size_t n) {
    if (blocks) return blocks->room(n + 1);
    composed.resize(n + 1);
    return composed.data();
  }
  char* continueLine(char* end, size_t n) {
    if (blocks) {
      blocks->advance(end);
      return blocks->room(n + 1);
    }
    const size_t kept = static_cast<size_t>(end - composed.data());
    composed.resize(kept + n + 1);
    return composed.data() + kept;
  }
  void endLine(char* end) {
    if (blocks) {
      *end++ = '\n';
      blocks->advance(end);
      return;
    }
    put(composed.data(), static_cast<size_t>(end - composed.data()));
  }
  void writeHeader(const char* text);
  void reset() { line.clear(); }
  void flushFile();
  // Closes the file and puts it in place; false when a write or the close
  // failed (nothing of the file is then left). Only this close keeps what
  // was written: a writer destroyed before it (an exception while it wrote)
  // gives its file up, and the earlier file stays as it was.
  bool close();

  const std::string& getLine() const { return line; }
  int getLength() const { return static_cast<int>(line.size()); }

 protected:
  std::unique_ptr<File> ownedFile;
  File* file = nullptr;
  FILE* stream = nullptr;
  std::string line;
  std::unique_ptr<BlockWriter> blocks;
  std::vector<char> composed;  // a line of beginLine outside the blocks

 private:
  void put(const char* text, size_t length);
};

}  // namespace io
