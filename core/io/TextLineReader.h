#pragma once
// Line and token reading shared by the free- and fixed-format readers. Lines
// of any length are read whole; tokens are separated by blanks and commas,
// never span two lines, and take any other character (tabs included).
#include <memory>
#include <string>

#include "core/io/Converter.h"
#include "core/io/File.h"

namespace io {

class TextLineReader : public Converter {
 public:
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;
  virtual ~TextLineReader();

  // False when the file could not be opened; reads then behave as at end of
  // file, and callers should end their operation.
  bool isOpen() const { return stream != nullptr; }

  // The next physical line with its newline, or null at end of file (the
  // current line is then kept). Valid until the next line is read.
  const char* readLine();
  // The next token, or "" at end of file. Valid until the next token read.
  const char* readString();
  void reset() { position = 0; }
  void resetFile();
  void printError() const;

  int getLineCount() const { return lineCount; }
  // The number of the last line read (lineCount also counts reads at the
  // end of the file): where a file that ends too early ends.
  int getLinesRead() const { return linesRead; }
  int getPosition() const { return static_cast<int>(position); }
  const char* getLine() const { return line.c_str(); }

 protected:
  explicit TextLineReader(const char* path);
  explicit TextLineReader(File* file);

  std::unique_ptr<File> ownedFile;
  File* file = nullptr;
  FILE* stream = nullptr;
  std::string line;
  // The line being read; swapped with `line` once complete, so that neither
  // allocates again after the longest line.
  std::string nextLine;
  size_t position = 0;
  int lineCount = 0;
  int linesRead = 0;
  std::string token;
};

}  // namespace io
