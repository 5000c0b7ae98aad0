#pragma once
// A small text buffer the solvers build report lines in. It holds at most
// 1003 characters; longer appends are cut there rather than overflowing.
namespace utility {

class String {
 public:
  static constexpr int CAPACITY = 1003;

  String();
  explicit String(const char* text);

  int append(const char* text);  // returns the number of characters appended
  char* toChar() const;           // new[] copy with terminator; caller deletes[]
  void reset();

  const char* getText() const { return text; }
  int getLength() const { return length; }

 private:
  char text[CAPACITY + 1];
  int length;
};

}  // namespace utility
