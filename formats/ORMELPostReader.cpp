#include "formats/ORMELPostReader.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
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

bool ORMELPostReader::readNodeVectorBlocks(const std::string& path, const std::string& name,
                                           std::vector<ORMELNodeVectorBlock>& blocks) {
  blocks.clear();
  std::ifstream in(path);
  if (!in) return false;
  int step = 0;
  int subStep = 0;
  double time = 0.0;
  std::string line;
  while (std::getline(in, line)) {
    if (startsWithBlockName(line, "STEP")) {
      std::string values;
      if (!std::getline(in, values)) break;
      std::istringstream fields(values);
      int s = 0, ss = 0;
      double t = 0.0;
      fields >> s >> ss >> t;
      step = s;
      subStep = ss;
      time = t;
      continue;
    }
    if (!startsWithBlockName(line, name)) continue;
    ORMELNodeVectorBlock block;
    block.step_no = step;
    block.sub_step_no = subStep;
    block.time = time;
    block.name = name;
    {
      std::istringstream header(line);
      std::string word;
      int blockStep = 0;
      header >> word;
      if (header >> blockStep) block.block_step_no = blockStep;
    }
    while (std::getline(in, line) && !isTerminatorLine(line)) {
      std::istringstream fields(line);
      ORMELNodeVectorRecord row;
      if (!(fields >> row.node_id)) continue;
      double* components[3] = {&row.x, &row.y, &row.z};
      for (double* c : components) {
        double value = 0.0;
        if (!(fields >> value)) break;
        *c = value;
      }
      block.rows.push_back(row);
    }
    blocks.push_back(std::move(block));
  }
  return !blocks.empty();
}

}  // namespace io
