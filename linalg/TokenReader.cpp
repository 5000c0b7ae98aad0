/*
 * Splits a text file into tokens one character at a time and converts each to a number. A file
 * that did not open behaves like an empty one: every read returns false.
 */
#include "linalg/TokenReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

TokenReader::TokenReader(const char* path) { stream = std::fopen(path, "r"); }

TokenReader::~TokenReader() {
  if (stream != nullptr) std::fclose(stream);
}

bool TokenReader::nextToken(std::string& token) {
  token.clear();
  if (stream == nullptr) return false;
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    bool separator = c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t';
    if (separator) {
      // Ends a token only once one has begun, so a run such as ", " yields no empty token.
      if (!token.empty()) return true;
    } else {
      token.push_back(static_cast<char>(c));
    }
  }
  return !token.empty();
}

bool TokenReader::readInt(int& value) {
  std::string token;
  if (!nextToken(token)) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(token.c_str(), &end, 10);
  // "12a" fails on the leftover letter and "3000000000" on the range; value then keeps its old
  // content.
  if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool TokenReader::readDouble(double& value) {
  std::string token;
  if (!nextToken(token)) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return *end == '\0';
}
