#pragma once
// Writes ORMEL result files: step headers followed by named blocks of node
// or element rows, every block closed by a terminator line.
#include <cstddef>
#include <vector>

#include "core/io/FreeFormattedWriter.h"

namespace fem {
class Node;
class NodeSet;
}  // namespace fem

namespace io {

class ORMELPostWriter {
 public:
  explicit ORMELPostWriter(File* file);

  bool writeStepHeader(int step, int subStep, double time);
  // False, nothing written, for a null name or a component vector whose
  // length differs from the number of ids.
  bool writeValuesBlock(const char* name, int blockStep, const std::vector<int>& ids,
                        const std::vector<std::vector<double>>& components);
  bool writeElementValuesBlock(const char* name, int blockStep, const std::vector<int>& ids,
                               const std::vector<std::vector<double>>& components);
  bool writeNodeValuesBlock(const char* name, int blockStep, const std::vector<int>& ids,
                            const std::vector<std::vector<double>>& components);
  // writeValuesBlock of `count` rows whose id and components lie `stride`
  // bytes apart from one row to the next (fields of a list of records),
  // read where they lie: the first row's id at firstId, its components at
  // firstComponents[k].
  bool writeRowsBlock(const char* name, int blockStep, std::size_t count, std::size_t stride, const int* firstId,
                      const std::vector<const double*>& firstComponents);
  bool writeNodeScalarStep(fem::NodeSet* nodes, const std::vector<double>& solution, int step,
                           int subStep, double time);
  static double resolveNodeScalar(const fem::Node* node, const std::vector<double>& solution);

 private:
  // The block's lines: ids and components each `idStride` and
  // `componentStride` bytes apart from one row to the next.
  bool writeBlock(const char* name, int blockStep, std::size_t count, const int* firstId, std::size_t idStride,
                  const std::vector<const double*>& firstComponents, std::size_t componentStride);

  FreeFormattedWriter writer;
};

}  // namespace io
