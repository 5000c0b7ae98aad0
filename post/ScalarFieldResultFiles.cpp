// The result files of the scalar field post-processing. Electrostatic and
// thermal runs print the same five element and five node columns; only
// titles, labels and FEMAP vector ids differ.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/io/WrittenFile.h"
#include "core/io/File.h"
#include "core/io/Logs.h"
#include "formats/FEMAPPostWriter.h"
#include "formats/ORMELPostWriter.h"
#include "formats/VtkUnstructuredGridWriter.h"
#include "post/ElectroStaticPostProcessor.h"

namespace post {

namespace {

using ElementFieldResult = ElectroStaticPostProcessor::ElementFieldResult;
using NodeFieldResult = ElectroStaticPostProcessor::NodeFieldResult;

// The five columns the result files give of each row kind, in file order:
// field x, y, z, |field|, then energy density (elements) or the node scalar.
constexpr double ElementFieldResult::*kElementColumns[5] = {
    &ElementFieldResult::fieldX, &ElementFieldResult::fieldY, &ElementFieldResult::fieldZ,
    &ElementFieldResult::fieldAbs, &ElementFieldResult::energyDensity};
// Position k here and in kElementColumns fixes the column in the ORMEL rows and, in FEMAP, the
// title number k + 1 and the vector id base + k, so reordering either array changes both formats.
constexpr double NodeFieldResult::*kNodeColumns[5] = {&NodeFieldResult::fieldX, &NodeFieldResult::fieldY,
                                                      &NodeFieldResult::fieldZ, &NodeFieldResult::fieldAbs,
                                                      &NodeFieldResult::potential};

// The rows' ids and columns copied out, for writers that take lists.
template <class Row>
void columnsOf(const std::vector<Row>& rows, int Row::*id, double Row::*const (&members)[5], std::vector<int>& ids,
               std::vector<std::vector<double>>& columns) {
  // Turns rows into columns: ids[i] and columns[k][i] come from the same row i, in the order the
  // rows are stored. Earlier contents of both lists are dropped.
  ids.clear();
  ids.reserve(rows.size());
  columns.assign(5, std::vector<double>());
  // Reserved after assign, because assign fills the list with copies and a copied vector need not
  // keep reserved capacity.
  for (std::vector<double>& column : columns) column.reserve(rows.size());
  for (const Row& r : rows) {
    ids.push_back(r.*id);
    for (int k = 0; k < 5; ++k) columns[k].push_back(r.*members[k]);
  }
}

// The rows in ascending order of their ids, rows of one id in their own
// order (so that the last of them gives the id's value): results come in id
// order, and are then taken as they are.
template <class Row, class Id>
std::vector<std::size_t> rowsById(const std::vector<Row>& rows, Id id) {
  // Sorts positions instead of the rows, which stay untouched. Rows with ids 7, 3, 7 give the
  // order 1, 0, 2: id 3 first, then the two rows of id 7 as they were stored.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto before = [&](std::size_t a, std::size_t b) { return id(rows[a]) < id(rows[b]); };
  // The comparison is strict, so repeated ids next to each other count as sorted. A plain sort
  // could swap rows of one id and so change which of them comes last.
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  return order;
}

// Two scalars and a vector of result rows as fields of the VTK file. Rows
// in id order (as compute makes them) are read where they lie; others are
// copied into id lists.
template <class Row>
void fillFields(const std::vector<Row>& rows, int Row::*id, double Row::*first, double Row::*second, double Row::*x,
                double Row::*y, double Row::*z, io::VtkScalarData& firstField, io::VtkScalarData& secondField,
                io::VtkVectorData& vectorField) {
  const auto idOf = [id](const Row& r) { return r.*id; };
  // Equal neighbours pass this test: ids 1, 2, 2, 5 are read in place, while 1, 3, 2 take the
  // copying path below.
  if (std::is_sorted(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return idOf(a) < idOf(b); })) {
    // These fields refer to the rows themselves, so the result list must not be changed or resized
    // until the writer has finished with them.
    firstField.fromRows = io::rowField(rows, id, first);
    secondField.fromRows = io::rowField(rows, id, second);
    vectorField.fromRows = io::rowField(rows, id, x, y, z);
    return;
  }
  // Sized once: grown row by row, each list would be copied about once more.
  firstField.byId.reserve(rows.size());
  secondField.byId.reserve(rows.size());
  vectorField.byId.reserve(rows.size());
  // One pass fills all three lists, so entry n of each belongs to the same row.
  for (const std::size_t row : rowsById(rows, idOf)) {
    const Row& r = rows[row];
    firstField.byId.emplace_back(r.*id, r.*first);
    secondField.byId.emplace_back(r.*id, r.*second);
    vectorField.byId.emplace_back(r.*id, std::array<double, 3>{{r.*x, r.*y, r.*z}});
  }
}

// Where `member` of the first row lies; null without rows (nothing is read then).
template <class Row, class T>
const T* firstOf(const std::vector<Row>& rows, T Row::*member) {
  // Calling front() on an empty vector is undefined, hence the test before the address is taken.
  return rows.empty() ? nullptr : &(rows.front().*member);
}

// Where each column of the first row lies, for writers that read the rows in place.
template <class Row>
std::vector<const double*> firstsOf(const std::vector<Row>& rows, double Row::*const (&members)[5]) {
  // Gives five pointers in column order whatever the number of rows; without rows all five are
  // null.
  std::vector<const double*> firsts;
  for (double Row::*member : members) firsts.push_back(firstOf(rows, member));
  return firsts;
}

// Closes the file; false when a write or the close failed (a full disk
// must not pass for a written result, and the cut file is removed).
bool closedCleanly(io::File& file) { return file.closeWritten(); }

// Carries no line break, unlike the three texts below, so the formats that print it add their own.
const char* const kStars =
    "*******************************************************************************************************"
    "*";  // 104
const char* const kStepLine =
    "*                            Step No.     1    Time   1.0000000000e-03 sec                             "
    "*\n";
const char* const kSourcesLine = "***  Sources   *********************************************************\n";
const char* const kNoSources = "      (no sources)\n";

}  // namespace

// Node results become point data and element results cell data, three fields each. fillFields
// chooses between reading in place and copying separately for the two lists, so unsorted nodes do
// not force a copy of the elements. A null path or mesh returns false before anything is gathered.
bool ElectroStaticPostProcessor::writeVtkFieldFile(const char* path, fem::Mesh* mesh,
                                                   const char* scalarName) const {
  if (path == nullptr || mesh == nullptr) return false;
  io::VtkScalarData scalar{scalarName != nullptr ? scalarName : "potential", {}, 0.0};
  io::VtkScalarData fieldAbs{"field_abs", {}, 0.0};
  io::VtkVectorData field{"field", {}, {{0.0, 0.0, 0.0}}};
  io::VtkScalarData elementAbs{"element_field_abs", {}, 0.0};
  io::VtkScalarData elementEnergy{"element_energy", {}, 0.0};
  io::VtkVectorData elementField{"element_field", {}, {{0.0, 0.0, 0.0}}};
  // The member pointers are all of one type, so the compiler would not notice two in the wrong
  // order. They must match the targets at the end of the call: here the potential goes to scalar
  // and the magnitude to fieldAbs, while for elements the magnitude comes first and the energy
  // density second.
  fillFields(nodeResults_, &NodeFieldResult::nodeId, &NodeFieldResult::potential, &NodeFieldResult::fieldAbs,
             &NodeFieldResult::fieldX, &NodeFieldResult::fieldY, &NodeFieldResult::fieldZ, scalar, fieldAbs, field);
  fillFields(elementResults_, &ElementFieldResult::elementId, &ElementFieldResult::fieldAbs,
             &ElementFieldResult::energyDensity, &ElementFieldResult::fieldX, &ElementFieldResult::fieldY,
             &ElementFieldResult::fieldZ, elementAbs, elementEnergy, elementField);
  // Moved, not copied, into the writer's lists.
  std::vector<io::VtkScalarData> pointScalars, cellScalars;
  std::vector<io::VtkVectorData> pointVectors, cellVectors;
  // Separate push_back calls, because a braced initializer list would copy its elements. The local
  // fields must not be used after this.
  pointScalars.push_back(std::move(scalar));
  pointScalars.push_back(std::move(fieldAbs));
  pointVectors.push_back(std::move(field));
  cellScalars.push_back(std::move(elementAbs));
  cellScalars.push_back(std::move(elementEnergy));
  cellVectors.push_back(std::move(elementField));
  return io::vtk_detail::writeUnstructuredGrid(path, mesh, "Velostra scalar field result", pointScalars,
                                               pointVectors, cellScalars, cellVectors);
}

// Writes the step header, then the element rows as EVAL and the node rows as STRE, each part only
// when the one before it succeeded. Rows go out in their stored order, without sorting. The result
// is true when all parts and the close succeeded.
bool ElectroStaticPostProcessor::writeOrmelFieldFile(const char* path, int step, int subStep,
                                                     double time) const {
  if (path == nullptr) return false;
  io::File file(path, io::File::TEXT_FILE);
  bool ok = false;
  {
    io::ORMELPostWriter writer(&file);
    if (!file.isOpen()) return false;
    ok = writer.writeStepHeader(step, subStep, time);
    if (ok) {
      const std::vector<ElementFieldResult>& rows = elementResults_;
      // The writer gets the address of each column in the first row and the row size as the step
      // in bytes to the next row, so nothing is copied. This relies on the rows lying one after
      // another in the vector and on id and columns being members of the same struct.
      ok = writer.writeRowsBlock("EVAL", step, rows.size(), sizeof(ElementFieldResult),
                                 firstOf(rows, &ElementFieldResult::elementId), firstsOf(rows, kElementColumns));
    }
    if (ok) {
      const std::vector<NodeFieldResult>& rows = nodeResults_;
      ok = writer.writeRowsBlock("STRE", step, rows.size(), sizeof(NodeFieldResult),
                                 firstOf(rows, &NodeFieldResult::nodeId), firstsOf(rows, kNodeColumns));
    }
    // The close stands on the left of && so that it also runs after a failed write; the other way
    // round, a false ok would skip it.
    ok = closedCleanly(file) && ok;
  }
  return ok;
}

// The electric and the thermal file share one layout, with the same block names and no labels of
// their own, so a change to writeOrmelFieldFile reaches both.
bool ElectroStaticPostProcessor::writeOrmelElectricFile(const char* path, int step, int subStep,
                                                        double time) const {
  return writeOrmelFieldFile(path, step, subStep, time);
}

bool ElectroStaticPostProcessor::writeOrmelThermalFile(const char* path, int step, int subStep,
                                                       double time) const {
  return writeOrmelFieldFile(path, step, subStep, time);
}

// Writes ten scalar vectors after the step header: five of the elements, then five of the nodes.
// Vector k takes the id base + k and the title with k + 1 appended, so base 60171 with title
// ELEC-elem gives 60171 as ELEC-elem-1 up to 60175 as ELEC-elem-5. The id ranges of elements and
// nodes are the caller's to keep apart.
bool ElectroStaticPostProcessor::writeFemapFieldFile(const char* path, int step, double time,
                                                     const char* elementTitle, const char* nodeTitle,
                                                     int elementVectorBase, int nodeVectorBase) const {
  if (path == nullptr) return false;
  io::File file(path, io::File::TEXT_FILE);
  bool ok = false;
  {
    io::FEMAPPostWriter writer(&file);
    if (!file.isOpen()) return false;
    std::vector<int> elementIds, nodeIds;
    std::vector<std::vector<double>> elementCols, nodeCols;
    // The 451 calls take an id list and a value list, so the rows are copied out by column once
    // and the ids shared by the five vectors.
    columnsOf(elementResults_, &ElementFieldResult::elementId, kElementColumns, elementIds, elementCols);
    columnsOf(nodeResults_, &NodeFieldResult::nodeId, kNodeColumns, nodeIds, nodeCols);
    char elementTitles[5][64];
    char nodeTitles[5][64];
    for (int k = 0; k < 5; ++k) {
      // With 64 bytes for each title, up to 61 characters of text leave room for the hyphen, the
      // digit and the closing zero; longer text is cut and loses its number.
      std::snprintf(elementTitles[k], sizeof elementTitles[k], "%s-%d",
                    elementTitle != nullptr ? elementTitle : "", k + 1);
      std::snprintf(nodeTitles[k], sizeof nodeTitles[k], "%s-%d", nodeTitle != nullptr ? nodeTitle : "",
                    k + 1);
    }
    ok = writer.writeStepHeader450(step, time);
    // The first failed vector ends this loop and also keeps the node loop from starting.
    for (int k = 0; ok && k < 5; ++k)
      ok = writer.writeElementScalar451(step, elementVectorBase + k, elementTitles[k], elementIds,
                                        elementCols[k]);
    for (int k = 0; ok && k < 5; ++k)
      ok = writer.writeNodeScalar451(step, nodeVectorBase + k, nodeTitles[k], nodeIds, nodeCols[k]);
    // Runs whatever ok holds, and its own outcome is left to the close to report.
    writer.writeFileTerminator();
    ok = closedCleanly(file) && ok;
  }
  return ok;
}

// Uses the ids 60171 to 60175 for elements and 171 to 175 for nodes. The thermal ids, 70171 to
// 70175 and 271 to 275, do not overlap them.
bool ElectroStaticPostProcessor::writeFemapElectricFile(const char* path, int step, double time) const {
  return writeFemapFieldFile(path, step, time, "ELEC-elem", "ELEC-node", 60171, 171);
}

bool ElectroStaticPostProcessor::writeFemapThermalFile(const char* path, int step, double time) const {
  return writeFemapFieldFile(path, step, time, "THERM-elem", "THERM-node", 70171, 271);
}

// Each source prints its id, givenValue under valueLabel and sourceValue under sourceLabel. The
// single prints are not checked; success is what closeWritten returns.
bool ElectroStaticPostProcessor::writeTotalResultFileImpl(const char* path, const char* valueLabel,
                                                          const char* sourceLabel) const {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fprintf(f, "%s\n", kStars);
  std::fputs(kStepLine, f);
  std::fprintf(f, "%s\n\n", kStars);
  std::fputs(kSourcesLine, f);
  // A null label prints as blanks, since passing null to %s is undefined. The width of 18 matches
  // the value columns below.
  std::fprintf(f, "       ID No.      %-18s %-18s\n", valueLabel != nullptr ? valueLabel : "",
               sourceLabel != nullptr ? sourceLabel : "");
  if (sourceTotals_.empty()) std::fputs(kNoSources, f);
  for (const SourceTotal& t : sourceTotals_)
    std::fprintf(f, "%12d %18.5e %18.5e\n", t.sourceId, t.givenValue, t.sourceValue);
  return io::closeWritten(f, path);
}

bool ElectroStaticPostProcessor::writeTotalResultFile(const char* path) const {
  return writeTotalResultFileImpl(path, "Potential(V)", "Charge(C)");
}

bool ElectroStaticPostProcessor::writeTotalThermalResultFile(const char* path) const {
  return writeTotalResultFileImpl(path, "Temperature", "Heat Source");
}

// Repeats the layout of writeTotalResultFileImpl on the run's output, sharing its fixed texts but
// not its formats, so a change of column must be made in both.
void ElectroStaticPostProcessor::printTotalResultToOutputImpl(const char* valueLabel,
                                                              const char* sourceLabel) const {
  utility::Outputter::printOutput("%s\n", kStars);
  // Passed through %s instead of as the format, so a percent sign in the text would print as it
  // stands.
  utility::Outputter::printOutput("%s", kStepLine);
  utility::Outputter::printOutput("%s\n\n", kStars);
  utility::Outputter::printOutput("%s", kSourcesLine);
  utility::Outputter::printOutput("       ID No.      %-18s %-18s\n", valueLabel != nullptr ? valueLabel : "",
                                  sourceLabel != nullptr ? sourceLabel : "");
  if (sourceTotals_.empty()) utility::Outputter::printOutput("%s", kNoSources);
  for (const SourceTotal& t : sourceTotals_)
    utility::Outputter::printOutput("%12d %18.5e %18.5e\n", t.sourceId, t.givenValue, t.sourceValue);
}

void ElectroStaticPostProcessor::printTotalResultToOutput() const {
  printTotalResultToOutputImpl("Potential(V)", "Charge(C)");
}

void ElectroStaticPostProcessor::printTotalThermalResultToOutput() const {
  printTotalResultToOutputImpl("Temperature", "Heat Source");
}

}  // namespace post
