#include "core/io/ControlCharacters.h"

#include <random>
#include <string>

#include "TestSupport.h"

namespace {

// The plain byte-by-byte reading of the rule, as the reference.
std::size_t firstByRule(const std::string& line) {
  std::size_t length = line.size();
  if (length > 0 && line.back() == '\n') --length;
  for (std::size_t at = 0; at < length; ++at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return at;
  }
  return std::string::npos;
}

}  // namespace

TEST(ControlCharacters, FoundWhereverTheyStand) {
  EXPECT_EQ(io::firstControlCharacter("       1   5.000000e-02   0.000000e+00\r\n"), std::string::npos);
  EXPECT_EQ(io::firstControlCharacter("a\tb\rc \xc3\xa9\xff\n"), std::string::npos);
  EXPECT_EQ(io::firstControlCharacter(std::string("     338     345     344\0\n", 26)), 24u);
  EXPECT_EQ(io::firstControlCharacter("12345678901234\x7f"), 14u);
  EXPECT_EQ(io::firstControlCharacter("\f"), 0u);
  EXPECT_EQ(io::firstControlCharacter("1\n2\n"), 1u);  // only the last line feed ends the line
  EXPECT_EQ(io::controlCharacterReason(std::string("ab\0", 3), 2),
            "it holds the control character 0x00 at column 3; a mesh file holds text, blanks and tabs only");
  // UTF-16 text read as bytes: its byte-order mark, or a zero byte beside
  // each character, is named as such.
  const std::string utf16le = std::string("\xFF\xFEG\0R\0I\0D\0", 10);
  const std::string wide = std::string("\0 \0 \0 \0 \x31\0", 10);
  for (const std::string& line : {utf16le, wide}) {
    const std::size_t at = io::firstControlCharacter(line);
    EXPECT_EQ(io::controlCharacterReason(line, at),
              "it holds zero bytes between its characters (the first at column " + std::to_string(at + 1) +
                  "), as UTF-16 text does; a mesh file is read as UTF-8 text: save it as UTF-8")
        << line.size();
  }
  // Random lines of printable text, high bytes, blanks, tabs and CRs, with
  // now and then one byte of another value anywhere.
  std::mt19937 random(7);
  const std::string usual = " \t\r0123456789.eE+-,abcXYZ\x80\xa9\xc3\xfe\xff";
  for (int k = 0; k < 20000; ++k) {
    std::string line(random() % 40, ' ');
    for (char& c : line) c = usual[random() % usual.size()];
    if (random() % 2 == 0 && !line.empty()) line[random() % line.size()] = static_cast<char>(random() % 256);
    if (random() % 2 == 0) line += '\n';
    EXPECT_EQ(io::firstControlCharacter(line), firstByRule(line)) << k;
  }
}
