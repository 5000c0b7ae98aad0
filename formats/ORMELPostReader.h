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

// A row of a block left out because one of its three values is present but
// not a finite number ("nan", "inf", "1e400", "1.0x"), or because its node
// id is a number but no int ("37.5"): read as 0 it would pass for a real
// value.
struct ORMELLeftOutRow {
  int line = 0;      // 1-based line of the file
  int node_id = 0;   // 0 when the id itself is unreadable
  int field = 0;     // 1, 2 or 3: the first value that is not a finite number; 0: the node id
  std::string text;  // that field as written
};

struct ORMELNodeVectorBlock {
  int step_no = 0;
  int sub_step_no = 0;
  double time = 0.0;  // NaN when the step header's time is not a finite number
  int block_step_no = 0;
  std::string name;  // as asked for by the caller
  std::vector<ORMELNodeVectorRecord> rows;
  std::vector<ORMELLeftOutRow> left_out;  // in file order
  int header_line = 0;  // 1-based line of the block's header
  int end_line = 0;     // its -1 line or the step header that cut it; 0 at the end of the file
  // False when the block ran into the end of the file or the next step
  // header before its -1 line: a cut file, whose rows are not all there.
  bool closed = false;
};

class ORMELPostReader {
 public:
  // Clears blocks and appends every block whose name starts with `name`
  // (letters in any case), in file order. A row is a node id and up to three
  // values; values absent at the end of the row read as 0, and a row with a
  // value that is present but not a finite number goes to left_out. False
  // for an unreadable file or when nothing matched.
  static bool readNodeVectorBlocks(const std::string& path, const std::string& name,
                                   std::vector<ORMELNodeVectorBlock>& blocks);

  static std::string trim(const std::string& text);
  static bool startsWithBlockName(const std::string& line, const std::string& name);
  static bool isTerminatorLine(const std::string& line);
};

}  // namespace io
