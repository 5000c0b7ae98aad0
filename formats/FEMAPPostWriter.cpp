/*
 * Writes result values as FEMAP output: block 450 describes a step, and block 451 holds its scalar
 * vectors. The step header leaves block 451 open, so vectors can be appended one after another
 * until writeFileTerminator closes it. Block framing goes through the writer, while vector records
 * go straight to the stream of the same File. writeNodeScalarStep451 runs this whole sequence for
 * a single nodal vector.
 */
#include "formats/FEMAPPostWriter.h"

#include <cstdio>

#include "core/mesh/NodeSet.h"
#include "formats/ORMELPostWriter.h"

namespace io {

FEMAPPostWriter::FEMAPPostWriter(File* file) : writer(file) {
  if (writer.isOpen() && file != nullptr) stream = file->getStream();
}

bool FEMAPPostWriter::writeStepHeader450(int step, double time) {
  if (stream == nullptr) return false;
  char text[96];
  writer.writeFileHeader();
  writer.writeLine("   -1");
  writer.writeLine("   450");
  // The step number serves as the output set id, so vectors belonging to this step must be given
  // the same number as their setId.
  std::snprintf(text, sizeof text, "%d,", step);
  writer.writeLine(text);
  std::snprintf(text, sizeof text, "STEP:%d Time:%13.5e", step, time);
  writer.writeLine(text);
  writer.writeLine("0,3,");
  std::snprintf(text, sizeof text, "%13.5e,", time);
  writer.writeLine(text);
  writer.writeLine("1,");
  writer.writeLine("<NULL>");
  writer.writeLine("   -1");
  write451Header();
  return true;
}

// Writes one vector into a block 451 that is already open; a null file writes nothing and returns
// false.
bool FEMAPPostWriter::writeScalar451(FILE* file, int setId, int vectorId, const char* title,
                                     int entityType, const std::vector<int>& ids,
                                     const std::vector<double>& values) {
  if (file == nullptr) return false;
  std::fprintf(file, "%d,%d,1,\n", setId, vectorId);
  std::fprintf(file, "%s\n", title != nullptr ? title : "RESULT");
  std::fprintf(file, "0.,-1.,0.,\n");
  std::fprintf(file, "%d,0,0,0,0,0,0,0,0,0,\n", vectorId);
  std::fprintf(file, "0,0,0,0,0,0,0,0,0,0,\n");
  std::fprintf(file, "0,0,3,%d,\n", entityType);
  std::fprintf(file, "0,1,1,\n");
  // Rows pair ids and values by index and stop at the shorter list: three ids with two values give
  // two rows.
  const size_t n = ids.size() < values.size() ? ids.size() : values.size();
  // The blank in the format reserves a sign column, so id 12 with value 1.5 becomes "12,
  // 1.50000000e+00,".
  for (size_t i = 0; i < n; ++i) std::fprintf(file, "%d,% .8e,\n", ids[i], values[i]);
  // This row ends the vector's data only; the block stays open for another vector.
  std::fprintf(file, "-1,0.,\n");
  return true;
}

bool FEMAPPostWriter::writeNodeScalar451(int setId, int vectorId, const char* title,
                                         const std::vector<int>& ids,
                                         const std::vector<double>& values) {
  return writeScalar451(stream, setId, vectorId, title, 7, ids, values);
}

bool FEMAPPostWriter::writeElementScalar451(int setId, int vectorId, const char* title,
                                            const std::vector<int>& ids,
                                            const std::vector<double>& values) {
  return writeScalar451(stream, setId, vectorId, title, 8, ids, values);
}

void FEMAPPostWriter::writeFileTerminator() {
  writer.writeTerminator();
  writer.flushFile();
}

void FEMAPPostWriter::write451Header() {
  writer.writeLine("   -1");
  writer.writeLine("   451");
}

bool FEMAPPostWriter::writeNodeScalarStep451(fem::NodeSet* nodes, const std::vector<double>& solution,
                                             int step, double time, int vectorId,
                                             const char* title) {
  if (nodes == nullptr) return false;
  std::vector<int> ids;
  std::vector<double> values;
  for (int i = 0; i < nodes->no_nodes && nodes->nodes; ++i) {
    ids.push_back(nodes->nodes[i].id);
    values.push_back(resolveNodeScalar(&nodes->nodes[i], solution));
  }
  writeStepHeader450(step, time);
  // With no stream the step header has written nothing, and this call returns false as well, so
  // the terminator is skipped. The step is passed as the set id to match the header, and 7 marks
  // the ids as node ids, where element vectors use 8.
  const bool written = writeScalar451(stream, step, vectorId,
                                      title != nullptr ? title : "POTENTIAL-node-1", 7, ids, values);
  if (written) {
    writer.writeTerminator();
    writer.flushFile();
  }
  return written;
}

// Delegates to the ORMEL writer, so both take a node's value from the solution by the same rule.
double FEMAPPostWriter::resolveNodeScalar(const fem::Node* node, const std::vector<double>& solution) {
  return ORMELPostWriter::resolveNodeScalar(node, solution);
}

}  // namespace io
