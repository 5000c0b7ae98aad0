/*
 * Hands out a text file by lines or by tokens, both taken from one current line and a position in
 * it. readString calls readLine when that line is used up, so the calls can be mixed, but readLine
 * drops the tokens still left on the line.
 */
#include "core/io/TextLineReader.h"

#include <stdio.h>

#include <cstdlib>
#include <cstring>

#include "core/io/Logs.h"

namespace io {

namespace {

bool isSeparator(char c) { return c == ' ' || c == ','; }
// A NUL ends the line for tokens: what follows it there is skipped.
bool isLineEnd(char c) { return c == '\n' || c == '\0'; }

FILE* openedStream(File* file) { return file != nullptr && file->readOpen() ? file->getStream() : nullptr; }

}  // namespace

// Each initializer uses the one before, so the members' declaration order must stay.
TextLineReader::TextLineReader(const char* path)
    : ownedFile(new File(path, File::TEXT_FILE)), file(ownedFile.get()), stream(openedStream(file)), lines(stream) {}

TextLineReader::TextLineReader(File* f) : file(f), stream(openedStream(file)), lines(stream) {}

// Closes a caller's File too, which must therefore outlive the reader.
TextLineReader::~TextLineReader() {
  if (file != nullptr) file->close();
}

void TextLineReader::controlCharacter(std::size_t) {}

const char* TextLineReader::readLine() {
  ++lineCount;
  if (stream == nullptr) return nullptr;
  std::size_t control = std::string::npos;
  // At end of file line and position stay, though lineCount has risen.
  if (!lines.nextWithEnd(line, control)) return nullptr;
  position = 0;
  linesRead = lineCount;
  lineControl = control;
  if (lineControl != std::string::npos) controlCharacter(lineControl);
  return line.c_str();
}

const char* TextLineReader::readString() {
  token.clear();
  const char* text = line.c_str();
  if (lineCount == 0 || position >= line.size()) {
    if (readLine() == nullptr) return token.c_str();
    text = line.c_str();
  }
  for (;;) {
    char c = text[position];
    // Runs of separators count as one: "1,,2" gives "1" and "2", no empty token.
    if (isSeparator(c)) {
      ++position;
    } else if (isLineEnd(c)) {
      if (readLine() == nullptr) return token.c_str();
      text = line.c_str();
    } else {
      break;
    }
  }
  size_t start = position;
  while (!isSeparator(text[position]) && !isLineEnd(text[position])) ++position;
  token.assign(text + start, position - start);
  // After "12" of "12,7" position is 3; a line end is left for the next call.
  if (isSeparator(text[position])) ++position;
  return token.c_str();
}

void TextLineReader::resetFile() {
  lines.rewind();
  line.clear();
  lineControl = std::string::npos;
  position = 0;
  lineCount = 0;
  linesRead = 0;
}

void TextLineReader::printError() const {
  utility::Checker::printCheck("error occurred in Line No. %d, position %d\n", lineCount,
                               static_cast<int>(position));
}

}  // namespace io
