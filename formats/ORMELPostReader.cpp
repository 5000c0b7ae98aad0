#include "formats/ORMELPostReader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace io {

std::string ORMELPostReader::trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool ORMELPostReader::startsWithBlockName(const std::string& line, const std::string& name) {
  if (line.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) !=
        std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

bool ORMELPostReader::isTerminatorLine(const std::string& line) {
  const std::string t = trim(line);
  if (t.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(t.c_str(), &end, 10);
  return end != t.c_str() && value == -1;
}

namespace {

// The whole token as a finite double; false for anything else.
bool finiteNumber(const std::string& token, double& value) {
  char* end = nullptr;
  const double parsed = std::strtod(token.c_str(), &end);
  if (end == token.c_str() || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

enum class IdToken { NONE, ID, NOT_AN_INT };

// A row begins with an integer node id; a line that does not begin with a
// number is no row, one that begins with a number that is not an int
// ("37.5", "37,1.0", a number beyond int) is a row that cannot be read.
IdToken nodeId(const std::string& token, int& id) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str()) return IdToken::NONE;
  if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return IdToken::NOT_AN_INT;
  id = static_cast<int>(parsed);
  return IdToken::ID;
}

}  // namespace

bool ORMELPostReader::readNodeVectorBlocks(const std::string& path, const std::string& name,
                                           std::vector<ORMELNodeVectorBlock>& blocks) {
  blocks.clear();
  std::ifstream in(path);
  if (!in) return false;
  int step = 0;
  int subStep = 0;
  double time = 0.0;
  int lineNumber = 0;
  std::string line;
  // A step header that ended a block without its -1 is read again as a header.
  bool heldBack = false;
  auto nextLine = [&](std::string& text) {
    if (heldBack) {
      heldBack = false;
      return true;
    }
    if (!std::getline(in, text)) return false;
    ++lineNumber;
    return true;
  };
  while (nextLine(line)) {
    if (startsWithBlockName(line, "STEP")) {
      std::string values;
      if (!nextLine(values)) break;
      std::istringstream fields(values);
      int s = 0, ss = 0;
      std::string t;
      fields >> s >> ss >> t;
      step = s;
      subStep = ss;
      // A time that is not a number must not order the block as time 0.
      time = 0.0;
      if (!t.empty() && !finiteNumber(t, time)) time = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    if (!startsWithBlockName(line, name)) continue;
    ORMELNodeVectorBlock block;
    block.step_no = step;
    block.sub_step_no = subStep;
    block.time = time;
    block.name = name;
    block.header_line = lineNumber;
    {
      std::istringstream header(line);
      std::string word;
      int blockStep = 0;
      header >> word;
      if (header >> blockStep) block.block_step_no = blockStep;
    }
    while (nextLine(line)) {
      if (isTerminatorLine(line)) {
        block.closed = true;
        block.end_line = lineNumber;
        break;
      }
      if (startsWithBlockName(line, "STEP")) {
        // The next step begins inside this block: its -1 is missing.
        heldBack = true;
        block.end_line = lineNumber;
        break;
      }
      std::istringstream fields(line);
      std::string token;
      ORMELNodeVectorRecord row;
      if (!(fields >> token)) continue;
      const IdToken id = nodeId(token, row.node_id);
      if (id == IdToken::NONE) continue;
      if (id == IdToken::NOT_AN_INT) {
        block.left_out.push_back({lineNumber, 0, 0, token});
        continue;
      }
      double* components[3] = {&row.x, &row.y, &row.z};
      bool usable = true;
      for (int field = 1; field <= 3 && usable && fields >> token; ++field) {
        if (finiteNumber(token, *components[field - 1])) continue;
        block.left_out.push_back({lineNumber, row.node_id, field, token});
        usable = false;
      }
      if (usable) block.rows.push_back(row);
    }
    blocks.push_back(std::move(block));
  }
  return !blocks.empty();
}

}  // namespace io
