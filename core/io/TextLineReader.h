#pragma once
// Line and token reading shared by the free- and fixed-format readers. Lines
// of any length are read whole, as TextLines splits them (LF, CR LF and
// lone-CR line ends alike, a byte-order mark read as nothing), and handed on
// with a line feed for their end. Tokens are separated by blanks and commas,
// never span two lines, and take any other character (tabs included).
#include <cstddef>
#include <memory>
#include <string>

#include "core/io/Converter.h"
#include "core/io/File.h"
#include "core/io/TextLines.h"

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
  // current line is then kept). Valid until the next line is read. A line
  // holding a control character (ControlCharacters.h) is handed to
  // controlCharacter first.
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
  // The current line with every byte it holds (a NUL included).
  const std::string& getLineText() const { return line; }
  // The column (from 0) of the current line's first control character
  // (ControlCharacters.h), found once as the line is read; npos for none.
  std::size_t getControlCharacter() const { return lineControl; }
  // The path of the file read, as it was given ("" for none).
  const char* getPath() const { return file != nullptr ? file->getPath() : ""; }

 protected:
  explicit TextLineReader(const char* path);
  explicit TextLineReader(File* file);

  // Called by readLine for a line (the current one, numbered lineCount)
  // whose byte at `column` is a control character; the mesh readers refuse
  // the file there. The other readers take the line as it is.
  virtual void controlCharacter(std::size_t column);

  std::unique_ptr<File> ownedFile;
  File* file = nullptr;
  FILE* stream = nullptr;
  std::string line;
  TextLines lines;
  size_t position = 0;
  std::size_t lineControl = std::string::npos;
  int lineCount = 0;
  int linesRead = 0;
  std::string token;
};

}  // namespace io
