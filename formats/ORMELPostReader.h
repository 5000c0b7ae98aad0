#pragma once
// Reads named node blocks of ORMEL result files back as vectors (node id and
// three components) with the step header they belong to.
#include <string>
#include <vector>

namespace io {

struct ORMELNodeVectorRecord {
  int node_id = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct ORMELNodeVectorBlock {
  int step_no = 0;
  int sub_step_no = 0;
  double time = 0.0;
  int block_step_no = 0;
  std::string name;  // as asked for by the caller
  std::vector<ORMELNodeVectorRecord> rows;
};

class ORMELPostReader {
 public:
  // Clears blocks and appends every block whose name starts with `name`
  // (letters in any case), in file order. False for an unreadable file or
  // when nothing matched.
  static bool readNodeVectorBlocks(const std::string& path, const std::string& name,
                                   std::vector<ORMELNodeVectorBlock>& blocks);

  static std::string trim(const std::string& text);
  static bool startsWithBlockName(const std::string& line, const std::string& name);
  static bool isTerminatorLine(const std::string& line);
};

}  // namespace io
