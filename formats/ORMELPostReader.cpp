#include "formats/ORMELPostReader.h"

#include <cctype>
#include <string_view>

#include "core/io/BlankFields.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/TextLines.h"
#include "core/io/ReadableFile.h"
#include "formats/MeshReader.h"

namespace io {

namespace {

std::string place(int line) { return "line " + std::to_string(line) + ": "; }

// The fields of a line that holds -1 and nothing else.
bool isTerminator(const std::vector<std::string_view>& fields) {
  int value = 0;
  return fields.size() == 1 && Converter::wholeInt(fields[0], value) && value == -1;
}

// A block header as the writer writes it: the name from the line's first
// column, a letter first, then one more field (the block step number).
bool isBlockHeader(const std::string& line, const std::vector<std::string_view>& fields) {
  return fields.size() == 2 && !line.empty() && std::isalpha(static_cast<unsigned char>(line[0]));
}

}  // namespace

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

bool ORMELPostReader::isTerminatorLine(const std::string& line) { return isTerminator(blankFields(line)); }

bool ORMELPostReader::readNodeVectorBlocks(const std::string& path, const std::string& name,
                                           std::vector<ORMELNodeVectorBlock>& blocks, std::string& fault,
                                           std::vector<ORMELOtherBlock>* others) {
  blocks.clear();
  fault.clear();
  if (others != nullptr) others->clear();
  io::requireRegularIfPresent(path);
  TextLines in(path);
  if (!in.isOpen()) return false;
  int step = 0;
  int subStep = 0;
  double time = 0.0;
  int lineNumber = 0;
  std::string line;
  // The fields of the line read, split once; one vector serves every line.
  std::vector<std::string_view> fields;
  // A step header that ended a block without its -1 is read again as a header.
  bool heldBack = false;
  auto nextLine = [&](std::string& text) {
    if (heldBack) {
      heldBack = false;
      return true;
    }
    if (!in.next(text)) return false;
    lineNumber = in.number();
    // A NUL would end the line for a C string: the line is refused, not read in part.
    const std::size_t control = firstControlCharacter(text);
    if (control != std::string::npos) {
      fault = place(lineNumber) + controlCharacterReason(text, control, "a result file");
      return false;
    }
    return true;
  };
  auto refuse = [&](const std::string& reason) {
    fault = place(lineNumber) + reason;
    blocks.clear();
    return false;
  };
  while (nextLine(line)) {
    if (startsWithBlockName(line, "STEP")) {
      std::string values;
      if (!nextLine(values)) break;
      blankFields(values, fields);
      if (fields.size() != 3)
        return refuse("the step line holds " + std::to_string(fields.size()) +
                      " fields; it is \"step-number sub-step time\"");
      if (!Converter::wholeInt(fields[0], step))
        return refuse(Converter::fieldFault("the step number", fields[0], true));
      if (!Converter::wholeInt(fields[1], subStep))
        return refuse(Converter::fieldFault("the sub step", fields[1], true));
      if (!Converter::wholeReal(fields[2], time)) return refuse(Converter::fieldFault("the time", fields[2], false));
      continue;
    }
    if (!startsWithBlockName(line, name)) {
      blankFields(line, fields);
      if (fields.empty()) continue;
      // Every line outside a block is a step header or a block header: a
      // record, a -1 or a header moved off the first column there would
      // otherwise drop a block of forces unseen.
      if (!isBlockHeader(line, fields))
        return refuse("\"" + trim(line) + "\" is neither a step header nor a block header (\"" + name +
                      " step-number\" from the line's first column) nor within a block");
      // Another block (a DISP or an element block beside the forces) is
      // passed over to its -1 line; the caller is told which.
      if (others != nullptr) others->push_back({lineNumber, std::string(fields[0])});
      while (nextLine(line)) {
        if (isTerminatorLine(line)) break;
        // Without its -1, it ends at the next step or block asked for.
        if (startsWithBlockName(line, "STEP") || startsWithBlockName(line, name)) {
          heldBack = true;
          break;
        }
      }
      if (!fault.empty()) break;
      continue;
    }
    ORMELNodeVectorBlock block;
    block.step_no = step;
    block.sub_step_no = subStep;
    block.time = time;
    block.name = name;
    block.header_line = lineNumber;
    {
      // "STRE 200", or as written with its format: "STRE    3(I8,4E14.0)".
      // Its layout is "name step": without the step a block would run at
      // step 0, which no field of the file says.
      blankFields(line, fields);
      if (fields.size() > 2)
        return refuse("\"" + std::string(fields[2]) + "\" follows the block header's step number");
      if (fields.size() < 2)
        return refuse("the block header \"" + trim(line) + "\" holds no block step number; it is \"" + name +
                      " step-number\"");
      block.header_name = std::string(fields[0]);
      std::string_view number = fields[1];
      const std::size_t format = number.find('(');
      if (format != std::string_view::npos && format > 0 && number.back() == ')') number = number.substr(0, format);
      if (!Converter::wholeInt(number, block.block_step_no))
        return refuse(Converter::fieldFault("the block step number", fields[1], true));
    }
    while (nextLine(line)) {
      blankFields(line, fields);
      if (isTerminator(fields)) {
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
      if (fields.empty()) continue;
      ORMELNodeVectorRecord row;
      row.line = lineNumber;
      const std::string idFault = readMeshId(fields[0], "node id", row.node_id);
      if (!idFault.empty()) return refuse(idFault);
      if (fields.size() < 2)
        return refuse("node " + std::to_string(row.node_id) +
                      ": the record holds no force; it is \"node-id fx [fy [fz]]\"");
      double* components[3] = {&row.x, &row.y, &row.z};
      const char* const names[3] = {"its fx", "its fy", "its fz"};
      // Values past the third (a block of more components, as the writer
      // writes stress blocks) are no part of the vector, but still numbers.
      for (std::size_t k = 1; k < fields.size(); ++k) {
        double value = 0.0;
        if (!Converter::wholeReal(fields[k], value))
          return refuse("node " + std::to_string(row.node_id) + ": " +
                        Converter::fieldFault(k <= 3 ? std::string(names[k - 1]) : "its value " + std::to_string(k),
                                              fields[k], false));
        if (k <= 3) *components[k - 1] = value;
      }
      block.rows.push_back(row);
    }
    if (!fault.empty()) break;
    blocks.push_back(std::move(block));
  }
  if (!fault.empty()) {
    blocks.clear();
    return false;
  }
  return !blocks.empty();
}

}  // namespace io
