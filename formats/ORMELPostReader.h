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
  int line = 0;  // 1-based line of the record
};

struct ORMELNodeVectorBlock {
  int step_no = 0;
  int sub_step_no = 0;
  double time = 0.0;
  int block_step_no = 0;
  std::string name;  // as asked for by the caller
  // As the header spells it: longer than `name` where the name was taken as
  // its prefix ("STRESS" for "STRE").
  std::string header_name;
  std::vector<ORMELNodeVectorRecord> rows;
  int header_line = 0;  // 1-based line of the block's header
  int end_line = 0;     // its -1 line or the step header that cut it; 0 at the end of the file
  // False when the block ran into the end of the file or the next step
  // header before its -1 line: a cut file, whose rows are not all there.
  bool closed = false;
};

// A block of another name, passed over by the reader.
struct ORMELOtherBlock {
  int header_line = 0;  // 1-based
  std::string name;     // as the header spells it
};

class ORMELPostReader {
 public:
  // Clears blocks and appends every block whose name starts with `name`
  // (letters in any case), in file order. A step header's next line holds
  // the step number, the sub step and the time; a block header the name
  // and the block step number, both required (its Fortran format,
  // "3(I8,4E14.0)", may follow the number directly); a row is a node id and
  // one or more values, the first three the vector's, values absent at the
  // end of the row reading as 0; "-1" alone ends the block. Every field is
  // read whole
  // (io::Converter): a field that is not one finite number (a value past the
  // third too), a row that does not begin with a node id, text after a
  // header's number, and a line with a control
  // character make the read fail with the reason in `fault` ("line 4: node
  // 37: its fx "nan" is not a number"). False, fault empty, for an
  // unreadable file or when nothing matched. Outside a block a line is a
  // step header, a block header from the first column (a block of another
  // name is passed over to its -1 line and listed in `others`) or blank;
  // any other line is refused. A node id is a mesh id (io::readMeshId).
  static bool readNodeVectorBlocks(const std::string& path, const std::string& name,
                                   std::vector<ORMELNodeVectorBlock>& blocks, std::string& fault,
                                   std::vector<ORMELOtherBlock>* others = nullptr);

  static std::string trim(const std::string& text);
  static bool startsWithBlockName(const std::string& line, const std::string& name);
  // A line holding -1 and nothing else (blanks aside).
  static bool isTerminatorLine(const std::string& line);
};

}  // namespace io
