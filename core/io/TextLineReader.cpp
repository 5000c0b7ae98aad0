#include "core/io/TextLineReader.h"

#include <stdio.h>

#include <cstdlib>
#include <cstring>

#include "core/io/ControlCharacters.h"
#include "core/io/Logs.h"

namespace io {

namespace {

bool isSeparator(char c) { return c == ' ' || c == ','; }
bool isLineEnd(char c) { return c == '\n' || c == '\0'; }

}  // namespace

TextLineReader::TextLineReader(const char* path)
    : ownedFile(new File(path, File::TEXT_FILE)), file(ownedFile.get()) {
  if (file->readOpen()) stream = file->getStream();
}

TextLineReader::TextLineReader(File* f) : file(f) {
  if (file != nullptr && file->readOpen()) stream = file->getStream();
}

TextLineReader::~TextLineReader() {
  if (file != nullptr) file->close();
}

TextLineReader::LineBuffer::~LineBuffer() { std::free(text); }

void TextLineReader::controlCharacter(std::size_t) {}

const char* TextLineReader::readLine() {
  ++lineCount;
  if (stream == nullptr) return nullptr;
  // getline counts the bytes it read: a NUL is part of the line, not its end.
  const ssize_t read = getline(&buffer.text, &buffer.capacity, stream);
  if (read <= 0) return nullptr;
  std::size_t n = static_cast<std::size_t>(read);
  if (n >= 2 && buffer.text[n - 2] == '\r' && buffer.text[n - 1] == '\n') {
    buffer.text[n - 2] = '\n';
    --n;
  }
  line.assign(buffer.text, n);
  position = 0;
  linesRead = lineCount;
  lineControl = firstControlCharacter(line);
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
  if (isSeparator(text[position])) ++position;
  return token.c_str();
}

void TextLineReader::resetFile() {
  if (stream != nullptr) std::rewind(stream);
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
