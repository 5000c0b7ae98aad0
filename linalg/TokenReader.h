#pragma once
// Reads numbers from a text file as tokens separated by blanks, commas and
// line ends. A stand-in for the text file layer's token reader: every read
// reports whether it delivered a number, so a short file is detected.
#include <cstdio>
#include <string>

class TokenReader {
 public:
  explicit TokenReader(const char* path);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  bool isOpen() const { return stream != nullptr; }
  bool readInt(int& value);
  bool readDouble(double& value);

 private:
  bool nextToken(std::string& token);
  FILE* stream = nullptr;
};
