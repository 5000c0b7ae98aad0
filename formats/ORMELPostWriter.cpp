/*
 * Formats results as ORMEL text: a step header, then named blocks with one row per id and a
 * closing -1 line. The block methods check their input and pass pointers with byte strides to
 * writeBlock, so separate vectors and lists of records share one row layout. Lines reach the file
 * in call order through the one writer member, so a step header has to be written before the
 * blocks that belong to it.
 */
#include "formats/ORMELPostWriter.h"

#include <cstdio>
#include <cstring>

#include "core/io/NumberText.h"
#include "core/mesh/NodeSet.h"

namespace io {

ORMELPostWriter::ORMELPostWriter(File* file) : writer(file) {}

bool ORMELPostWriter::writeStepHeader(int step, int subStep, double time) {
  if (!writer.isOpen()) return false;
  char text[64];
  writer.writeLine("STEP    (2I5,E12.0)");
  // Each int takes at most 11 characters and the time 12, so with the two blanks the line always
  // fits. The time keeps four significant digits: 0.123456 is written as 1.235e-01.
  std::snprintf(text, sizeof text, "%5d %5d %12.3e", step, subStep, time);
  writer.writeLine(text);
  return true;
}

bool ORMELPostWriter::writeValuesBlock(const char* name, int blockStep, const std::vector<int>& ids,
                                       const std::vector<std::vector<double>>& components) {
  if (name == nullptr || !writer.isOpen()) return false;
  // writeBlock reads ids.size() values from every column without checking, so a shorter vector
  // would be read past its end.
  for (const std::vector<double>& c : components)
    if (c.size() != ids.size()) return false;
  std::vector<const double*> columns;
  columns.reserve(components.size());
  for (const std::vector<double>& c : components) columns.push_back(c.data());
  return writeBlock(name, blockStep, ids.size(), ids.data(), sizeof(int), columns, sizeof(double));
}

bool ORMELPostWriter::writeRowsBlock(const char* name, int blockStep, std::size_t count, std::size_t stride,
                                     const int* firstId, const std::vector<const double*>& firstComponents) {
  // Lengths can't be checked here: the caller must guarantee `count` records of `stride` bytes
  // behind firstId and each component pointer.
  if (name == nullptr || !writer.isOpen()) return false;
  return writeBlock(name, blockStep, count, firstId, stride, firstComponents, stride);
}

bool ORMELPostWriter::writeBlock(const char* name, int blockStep, std::size_t count, const int* firstId,
                                 std::size_t idStride, const std::vector<const double*>& firstComponents,
                                 std::size_t componentStride) {
  // The name is data: it goes in through %s, never as a format.
  std::vector<char> text(64 + std::char_traits<char>::length(name));
  // Name STRE, block step 2 and three components give "STRE    2(I8,3E14.0)".
  std::snprintf(text.data(), text.size(), "%-7s %d(I8,%dE14.0)", name, blockStep,
                static_cast<int>(firstComponents.size()));
  writer.writeLine(text.data());
  // "%8d" and " %14.5e" per component, composed in the block in runs of
  // components that its spare room holds.
  constexpr size_t kRoom = BlockWriter::kRoom - 1;
  // The share taken off leaves space for the id, which stands in the same room as the first run.
  constexpr size_t kRun = kRoom / (kMaxNumberText + 16) - 1;
  std::vector<const char*> columns;
  columns.reserve(firstComponents.size());
  for (const double* c : firstComponents) columns.push_back(reinterpret_cast<const char*>(c));
  const char* id = reinterpret_cast<const char*>(firstId);
  const size_t components = columns.size();
  writer.beginBlocks();
  for (size_t i = 0; i < count; ++i, id += idStride) {
    int idValue;
    // Copied bytewise because a caller's stride need not keep the field aligned for its type.
    std::memcpy(&idValue, id, sizeof idValue);
    char* at = putIntInline(writer.beginLine(kRoom), idValue, 8);
    size_t run = 0;  // components in the current room
    for (size_t k = 0; k < components; ++k, ++run) {
      if (run == kRun) {
        at = writer.continueLine(at, kRoom);
        run = 0;
      }
      double value;
      std::memcpy(&value, columns[k] + i * componentStride, sizeof value);
      *at++ = ' ';
      at = putExpAs<5>(at, value, 14);
    }
    writer.endLine(at);
  }
  writer.endBlocks();
  // Right-aligned in the 8-character id column. With no rows it directly follows the header.
  writer.writeLine("      -1");
  writer.flushFile();
  return true;
}

bool ORMELPostWriter::writeElementValuesBlock(const char* name, int blockStep,
                                              const std::vector<int>& ids,
                                              const std::vector<std::vector<double>>& components) {
  return writeValuesBlock(name, blockStep, ids, components);
}

bool ORMELPostWriter::writeNodeValuesBlock(const char* name, int blockStep,
                                           const std::vector<int>& ids,
                                           const std::vector<std::vector<double>>& components) {
  return writeValuesBlock(name, blockStep, ids, components);
}

// Values are gathered before the first line is written. The EVAL block is left without rows; the
// scalars go into STRE as its single component.
bool ORMELPostWriter::writeNodeScalarStep(fem::NodeSet* nodes, const std::vector<double>& solution,
                                          int step, int subStep, double time) {
  if (nodes == nullptr) return false;
  std::vector<int> ids;
  std::vector<std::vector<double>> values(1);
  for (int i = 0; i < nodes->no_nodes && nodes->nodes; ++i) {
    ids.push_back(nodes->nodes[i].id);
    values[0].push_back(resolveNodeScalar(&nodes->nodes[i], solution));
  }
  writeStepHeader(step, subStep, time);
  char text[64];
  std::snprintf(text, sizeof text, "EVAL   %d(I8,6E14.0)", step);
  writer.writeLine(text);
  writer.writeLine("      -1");
  return writeValuesBlock("STRE", step, ids, values);
}

double ORMELPostWriter::resolveNodeScalar(const fem::Node* node, const std::vector<double>& solution) {
  if (node == nullptr || !node->potential) return 0.0;
  const fem::Variable* unknown = node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (unknown != nullptr) {
    const int n = unknown->number();
    if (n >= 1 && n <= static_cast<int>(solution.size())) return unknown->value * solution[n - 1];
  }
  const fem::Variable* given = node->potential->findVariable(fem::Variable::SCALAR_GIVEN);
  return given != nullptr ? given->value : 0.0;
}

}  // namespace io
