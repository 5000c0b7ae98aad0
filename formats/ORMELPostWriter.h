#pragma once
// Writes ORMEL result files: step headers followed by named blocks of node
// or element rows, every block closed by a terminator line.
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
  bool writeNodeScalarStep(fem::NodeSet* nodes, const std::vector<double>& solution, int step,
                           int subStep, double time);
  static double resolveNodeScalar(const fem::Node* node, const std::vector<double>& solution);

 private:
  FreeFormattedWriter writer;
};

}  // namespace io
