#pragma once
// Writes FEMAP neutral result files: the header block, one output set
// (block 450) and its output vectors (block 451).
#include <vector>

#include "formats/FEMAPWriter.h"

namespace fem {
class Node;
class NodeSet;
}  // namespace fem

namespace io {

class FEMAPPostWriter {
 public:
  explicit FEMAPPostWriter(File* file);

  bool writeStepHeader450(int step, double time);
  bool writeNodeScalar451(int setId, int vectorId, const char* title, const std::vector<int>& ids,
                          const std::vector<double>& values);
  bool writeElementScalar451(int setId, int vectorId, const char* title,
                             const std::vector<int>& ids, const std::vector<double>& values);
  // One vector record; the pairs are cut to the shorter list. False for a
  // null file.
  static bool writeScalar451(FILE* file, int setId, int vectorId, const char* title,
                             int entityType, const std::vector<int>& ids,
                             const std::vector<double>& values);
  void writeFileTerminator();
  void write451Header();
  bool writeNodeScalarStep451(fem::NodeSet* nodes, const std::vector<double>& solution, int step,
                              double time, int vectorId, const char* title);
  static double resolveNodeScalar(const fem::Node* node, const std::vector<double>& solution);

 private:
  FEMAPWriter writer;
  FILE* stream = nullptr;
};

}  // namespace io
