/*
 * Answers which files a step writes and reads, which keys of a step name a table, and whether a
 * header line belongs to a table of the run, all from constant tables. The chain tables are the
 * base list; writtenFiles() merges them with the per-step arrays, and filesWrittenBy() filters the
 * result. The key records point at the same table objects, so the kind of a table found by its
 * header can be compared with what a key accepts. The merged lists are built on first use and then
 * shared, and lookups hand out pointers into static data, which callers must not free.
 */
#include "core/io/StepFileTable.h"

#include <cstring>
#include <iterator>

namespace io {

namespace {

// The other files of the steps, which no link reads by a header. The
// element loads of a structural run are written beside the element
// matrices.
const StepFile kPreprocessFiles[] = {{kElementMatricesFile, kPreprocessingStep},
                                     {kElementLoadsFile, kPreprocessingStep},
                                     {"boundary_faces.csv", kPreprocessingStep},
                                     {"boundary_faces.vtk", kPreprocessingStep},
                                     {"mesh.vtk", kPreprocessingStep},
                                     {"post_geom.neu", kPreprocessingStep},
                                     {"post_geom.orm", kPreprocessingStep},
                                     {"thermal_volume_heat_sources.csv", kPreprocessingStep},
                                     {"structural_cyclic_sector_constraints.csv", kPreprocessingStep},
                                     {"structural_radial_support_constraints.csv", kPreprocessingStep}};
// The matrices and the load vector are listed in two forms, the second for MatrixMarket, because
// the linear solve names both among its reads in kStepReads. A file dropped here would also vanish
// from writtenFiles() and filesWrittenBy().
const StepFile kSystemBuildFiles[] = {{kSystemMatricesFile, kSystemBuildStep},
                                      {kLoadVectorFile, kSystemBuildStep},
                                      {kMatrixMarketFile, kSystemBuildStep},
                                      {kLoadMatrixMarketFile, kSystemBuildStep},
                                      {kMassMatrixFile, kSystemBuildStep},
                                      {"thermal_matrix_diagnostics.csv", kSystemBuildStep},
                                      {"thermal_coupled_dense_row_sums.csv", kSystemBuildStep},
                                      {"thermal_gap_coupling_assembly.csv", kSystemBuildStep},
                                      {"thermal_gap_coupling_summary.csv", kSystemBuildStep},
                                      {"thermal_interface_resistance_node_pairs.csv", kSystemBuildStep},
                                      {"thermal_interface_resistance_node_splits.csv", kSystemBuildStep},
                                      {"thermal_interface_resistance_summary.csv", kSystemBuildStep},
                                      {"contact_penalty_assembly.csv", kSystemBuildStep}};
const StepFile kLinearSolveFiles[] = {{kSolutionFile, kLinearSolveStep},
                                      {kSolutionMatrixMarketFile, kLinearSolveStep},
                                      {kPreconditionerLogFile, kLinearSolveStep}};
// The last row carries a description and a header, unlike its neighbours, yet it is not among
// chainTables(). chainTableNamed() and chainTableOfHeader() therefore do not find it; the response
// step reaches it through its row in kStepReads.
const StepFile kModalSolveFiles[] = {
    {"modal_modes.vtk", kModalSolveStep},
    {"modal_modes.neu", kModalSolveStep},
    {"modal_modes_cyclic_full.vtk", kModalSolveStep},
    {kCyclicExpansionTable, kModalSolveStep, "the cyclic sector's sign families", kCyclicExpansionHeader}};
// Kept apart from the radiation tables of the chain, so lookups by chain table name or header pass
// it over. writtenFiles() adds it on its own, after the last chain table.
const StepFile kRadiationWarning{kRadiationWarningFile, kRadiationStep};
// The electric, thermal, structural and contact results stand in one list with no mark of the
// analysis they belong to. A query for the postprocessing step returns all of them, so a listed
// file need not exist after a given run.
const StepFile kPostprocessFiles[] = {{"output_electric_file", kPostprocessingStep},
                                      {"electric_result.vtk", kPostprocessingStep},
                                      {"electric.neu", kPostprocessingStep},
                                      {"electric.orm", kPostprocessingStep},
                                      {"output_thermal_file", kPostprocessingStep},
                                      {"thermal_result.vtk", kPostprocessingStep},
                                      {"thermal.neu", kPostprocessingStep},
                                      {"thermal.orm", kPostprocessingStep},
                                      {"boundary_heat_flux.csv", kPostprocessingStep},
                                      {"boundary_heat_flux_by_group.csv", kPostprocessingStep},
                                      {"thermal_fem_volume_heat.csv", kPostprocessingStep},
                                      {"thermal_fem_boundary_heat.csv", kPostprocessingStep},
                                      {"thermal_global_heat_balance.csv", kPostprocessingStep},
                                      {"thermal_bdf_import_summary.csv", kPostprocessingStep},
                                      {"thermal_bdf_element_type_summary.csv", kPostprocessingStep},
                                      {"thermal_bdf_property_material_summary.csv", kPostprocessingStep},
                                      {"thermal_bdf_material_cards.csv", kPostprocessingStep},
                                      {"thermal_bdf_card_summary.csv", kPostprocessingStep},
                                      {"thermal_network_nodes.csv", kPostprocessingStep},
                                      {"thermal_network_element_flows.csv", kPostprocessingStep},
                                      {"thermal_femh_ports.csv", kPostprocessingStep},
                                      {"thermal_network_balance.csv", kPostprocessingStep},
                                      {"thermal_coupled_heat_balance.csv", kPostprocessingStep},
                                      {"thermal_component_heat_balance.csv", kPostprocessingStep},
                                      {"thermal_cooling_path_summary.csv", kPostprocessingStep},
                                      {"thermal_interface_resistance_flows.csv", kPostprocessingStep},
                                      {"thermal_interface_resistance_flow_summary.csv", kPostprocessingStep},
                                      {"thermal_gap_face_pairs.csv", kPostprocessingStep},
                                      {"thermal_gap_pair_summary.csv", kPostprocessingStep},
                                      {"thermal_gap_thermal_diagnostics.csv", kPostprocessingStep},
                                      {"thermal_gap_thermal_summary.csv", kPostprocessingStep},
                                      {"thermal_gap_coupling_flows.csv", kPostprocessingStep},
                                      {"thermal_gap_coupling_flow_summary.csv", kPostprocessingStep},
                                      {"thermal_gap_h_model_summary.csv", kPostprocessingStep},
                                      {"thermal_gap_coupling_case_summary.csv", kPostprocessingStep},
                                      {"thermal_boundary_coverage.csv", kPostprocessingStep},
                                      {"thermal_mesh_connectivity.csv", kPostprocessingStep},
                                      {"thermal_surface_assignment.csv", kPostprocessingStep},
                                      {"thermal_surface_assignment_summary.csv", kPostprocessingStep},
                                      {"thermal_surface_faces.csv", kPostprocessingStep},
                                      {"thermal_surface_geometry_summary.csv", kPostprocessingStep},
                                      {"thermal_surface_groups.csv", kPostprocessingStep},
                                      {"thermal_surface_temperature_summary.csv", kPostprocessingStep},
                                      {"structural_displacement.vtk", kPostprocessingStep},
                                      {"structural_load_balance.csv", kPostprocessingStep},
                                      {"displacement.neu", kPostprocessingStep},
                                      {"displacement.orm", kPostprocessingStep},
                                      {"contact_state.csv", kPostprocessingStep},
                                      {"contact_debug.vtk", kPostprocessingStep}};

// The record of each step's hand-over that the run writes after the step:
// the system build's, the linear solve's, the modal solve's and the chain's
// (started by the response).
const StepFile kFingerprints[] = {{kSystemFingerprintFile, kSystemBuildStep},
                                  {kSolutionFingerprintFile, kLinearSolveStep},
                                  {kModalFingerprintFile, kModalSolveStep},
                                  {kVibrationFingerprintFile, kResponseStep}};

// Files is deduced as an array type, which keeps its length for the loop. The list receives
// addresses of the array's own elements, so the argument must outlive the list; the arrays passed
// here have static storage.
template <typename Files>
void append(std::vector<const StepFile*>& list, const Files& files) {
  for (const StepFile& file : files) list.push_back(&file);
}

}  // namespace

// The order matters to other functions: writtenFiles() takes the first two entries as the modes
// and splits the list there, and chainTableOfHeader() falls back on the earliest match. A new
// table belongs after the second entry unless that split moves too.
const std::vector<const StepFile*>& chainTables() {
  static const std::vector<const StepFile*> tables{&kModeTable,
                                                   &kModeShapeTable,
                                                   &kToothForceNodesTable,
                                                   &kToothForceSummaryTable,
                                                   &kToothForceReducedTable,
                                                   &kNodalForceSummaryTable,
                                                   &kNodalForceNodesTable,
                                                   &kNodalForceReducedTable,
                                                   &kNodalForceSpectrumTable,
                                                   &kForceOrdersTable,
                                                   &kForceOrderSummaryTable,
                                                   &kForceOrderGridTable,
                                                   &kResponseSummaryTable,
                                                   &kModalParticipationTable,
                                                   &kResponseVectorsTable,
                                                   &kOuterVelocityTable,
                                                   &kOuterVelocitySummaryTable,
                                                   &kCircumferentialOrdersTable,
                                                   &kCircumferentialOrderSummaryTable,
                                                   &kExpandedOuterVelocityTable,
                                                   &kRadiationSummaryTable,
                                                   &kRadiationContributionsTable,
                                                   &kRadiationPeaksTable};
  return tables;
}

// The merged list is filled once, by the lambda, on the first call. Its order follows the steps:
// 10 preprocessing, 13 system build and 3 linear solve files take places 0 to 25, the two mode
// tables 26 and 27, the other modal files 28 to 31, and the remaining 21 chain tables 32 to 52.
const std::vector<const StepFile*>& writtenFiles() {
  static const std::vector<const StepFile*> files = [] {
    std::vector<const StepFile*> list;
    append(list, kPreprocessFiles);
    append(list, kSystemBuildFiles);
    append(list, kLinearSolveFiles);
    list.insert(list.end(), chainTables().begin(), chainTables().begin() + 2);  // the modes
    append(list, kModalSolveFiles);
    // Starts where the insertion of the modes ended. The two offsets must stay equal: a larger one
    // here would leave a table out of the list, a smaller one would enter it twice.
    list.insert(list.end(), chainTables().begin() + 2, chainTables().end());
    list.push_back(&kRadiationWarning);
    append(list, kPostprocessFiles);
    // The fingerprints come last, so a step's record follows its data files in what
    // filesWrittenBy() returns.
    append(list, kFingerprints);
    return list;
  }();
  return files;
}

// Filters the merged list and keeps its order. For the linear solve step, the three rows of
// kLinearSolveFiles are selected either way, and kSolutionFingerprintFile follows them only when
// fingerprints is true. A step name that matches no row gives an empty list, not an error.
std::vector<const StepFile*> filesWrittenBy(const std::string& step, bool fingerprints) {
  std::vector<const StepFile*> files;
  for (const StepFile* file : writtenFiles())
    if (step == file->step && (fingerprints || !isFingerprintFile(file->file))) files.push_back(file);
  return files;
}

// Compares the whole string with the names in kFingerprints, so a name with a directory in front
// does not match. A record added to that array is recognised here and listed by writtenFiles()
// without further change.
bool isFingerprintFile(const std::string& name) {
  for (const StepFile& file : kFingerprints)
    if (name == file.file) return true;
  return false;
}

namespace {

// Rows of one step are returned in the order they stand here, which is why the linear solve's
// binary files precede their MatrixMarket counterparts. One record can guard several readers: the
// system fingerprint appears for both solves, and the one started by the response appears for
// outer velocity, orders and radiation.
const StepRead kStepReads[] = {{kSystemBuildStep, kElementMatricesFile},
                               {kSystemBuildStep, kElementLoadsFile},
                               {kModalSolveStep, kSystemMatricesFile},
                               {kModalSolveStep, kMassMatrixFile},
                               {kModalSolveStep, kSystemFingerprintFile},
                               {kResponseStep, kModalFingerprintFile},
                               {kResponseStep, kCyclicExpansionTable, StepRead::CYCLIC_SECTOR},
                               {kOuterVelocityStep, kVibrationFingerprintFile},
                               {kOrdersStep, kVibrationFingerprintFile},
                               {kRadiationStep, kVibrationFingerprintFile},
                               // The binary system first, the MatrixMarket files when those do not load.
                               {kLinearSolveStep, kSystemMatricesFile},
                               {kLinearSolveStep, kMatrixMarketFile},
                               {kLinearSolveStep, kLoadVectorFile},
                               {kLinearSolveStep, kLoadMatrixMarketFile},
                               {kLinearSolveStep, kSystemFingerprintFile},
                               {kPostprocessingStep, kSolutionFile},
                               {kPostprocessingStep, kSolutionMatrixMarketFile},
                               {kPostprocessingStep, kSolutionFingerprintFile},
                               {kPostprocessingStep, kElementLoadsFile}};

}  // namespace

// Returns every row of the step, including alternatives and rows marked with a condition such as
// CYCLIC_SECTOR. The condition is not evaluated here; the caller sees it in the row and has to
// decide whether the file applies.
std::vector<const StepRead*> filesReadBy(const std::string& step) {
  std::vector<const StepRead*> reads;
  for (const StepRead& read : kStepReads)
    if (step == read.step) reads.push_back(&read);
  return reads;
}

// Matches the table's file name exactly and gives null for any name outside the chain, including
// files that writtenFiles() does list, such as mesh.vtk.
const StepFile* chainTableNamed(const std::string& file) {
  for (const StepFile* table : chainTables())
    if (file == table->file) return table;
  return nullptr;
}

// Narrower than filesWrittenBy(): for the modal solve step it leaves out the files of
// kModalSolveFiles, and for the response step the fingerprint.
std::vector<const StepFile*> chainTablesOf(const std::string& step) {
  std::vector<const StepFile*> tables;
  for (const StepFile* table : chainTables())
    if (step == table->step) tables.push_back(table);
  return tables;
}

// A table has up to two valid headers, the plain one and the one extended by its split columns.
// With header "a,b" and split columns "c,d", the lines "a,b" and "a,b,c,d" match, while "a,b,c"
// does not. The comparison is exact, so a trailing space or carriage return makes it fail; the
// caller passes the line without its ending.
bool isHeaderOf(const StepFile& table, const std::string& line) {
  if (table.header == nullptr) return false;
  const std::string header = table.header;
  if (line == header) return true;
  return table.splitColumns != nullptr && line == header + "," + table.splitColumns;
}

// Tables may share a header, so the header alone can leave the choice open. Among the matches the
// one whose file name equals file wins, wherever it stands; otherwise, as for a renamed copy, the
// first match in chain order is returned. Null means that no chain table has this header.
const StepFile* chainTableOfHeader(const std::string& line, const std::string& file) {
  const StepFile* first = nullptr;
  for (const StepFile* table : chainTables()) {
    if (!isHeaderOf(*table, line)) continue;
    if (file == table->file) return table;
    if (first == nullptr) first = table;
  }
  return first;
}

// The four values are the step that reads the key, the key's name, the wording used in refusals,
// and the tables accepted under it. wrongTableReason() puts the wording after "the link reads", so
// it has to read as a noun phrase.
const TableKey kModeTableKey{
    kResponseStep, "MODAL_FREQUENCY_FILE", "the mode table of STRUCTURAL_MODAL", {&kModeTable}};
const TableKey kModeShapeKey{
    kResponseStep, "MODAL_MODE_FILE", "the mode shapes of STRUCTURAL_MODAL", {&kModeShapeTable}};
// Two kinds are accepted, and their order counts: wrongTableReason() quotes the header of the
// first alone, here that of kNodalForceReducedTable, while readsKindOf() accepts either.
const TableKey kReducedForceKey{kResponseStep,
                                "REDUCED_FORCE_FILE",
                                "the reduced force vectors of MOTOR_NVH_NODAL_FORCE (of the time steps, or of the "
                                "harmonics with TIME_FFT)",
                                {&kNodalForceReducedTable, &kNodalForceSpectrumTable}};
const TableKey kResponseKey{kOuterVelocityStep,
                            "RESPONSE_FILE",
                            "the response vectors of MOTOR_NVH_FREQUENCY_RESPONSE",
                            {&kResponseVectorsTable}};
// The radiation step has a key of the same name that accepts one table more, so a key name by
// itself does not identify a record; chainTableKey() asks for the step as well.
const TableKey kOrderOuterVelocityKey{
    kOrdersStep, "OUTER_VELOCITY_FILE", "the outer velocity of MOTOR_NVH_OUTER_VELOCITY", {&kOuterVelocityTable}};
const TableKey kOrderSpectrumKey{kRadiationStep,
                                 "ORDER_SPECTRUM_FILE",
                                 "the circumferential orders of MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                                 {&kCircumferentialOrdersTable}};
// The radius is the largest of the points' distances from the axis: the
// expanded points lie on the same circle, by their own x and y columns.
const TableKey kRadiusOuterVelocityKey{kRadiationStep,
                                       "OUTER_VELOCITY_FILE",
                                       "the outer velocity of MOTOR_NVH_OUTER_VELOCITY or the expanded outer velocity "
                                       "of MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                                       {&kOuterVelocityTable, &kExpandedOuterVelocityTable}};

namespace {

// The force files a force mapping reads: the user's, of no table of the run.
const TableKey kToothForceFileKey{kToothForceStep, "FORCE_FILE", "the tooth force table", {}};
// With no tables listed, readsKindOf() answers false for whatever table it is given, and
// wrongTableReason() has no first header to quote. Both force file keys therefore stay out of
// chainTableKeys() and are reported by keysReadBy() alone.
const TableKey kNodalForceFileKey{kNodalForceStep, "FORCE_FILE", "the nodal force records", {}};

}  // namespace

// Each key listed here names at least one table, which wrongTableReason() relies on when it takes
// the first. A new key with an empty list belongs beside the force file keys instead.
const std::vector<const TableKey*>& chainTableKeys() {
  static const std::vector<const TableKey*> keys{&kModeTableKey,          &kModeShapeKey,          &kReducedForceKey,
                                                 &kResponseKey,           &kOrderOuterVelocityKey, &kOrderSpectrumKey,
                                                 &kRadiusOuterVelocityKey};
  return keys;
}

// Joins the user's force files, which come first, with the keys that read tables of the run. For
// the radiation step this gives ORDER_SPECTRUM_FILE and then OUTER_VELOCITY_FILE.
std::vector<const TableKey*> keysReadBy(const std::string& step) {
  std::vector<const TableKey*> keys;
  for (const TableKey* key : {&kToothForceFileKey, &kNodalForceFileKey})
    if (step == key->step) keys.push_back(key);
  for (const TableKey* key : chainTableKeys())
    if (step == key->step) keys.push_back(key);
  return keys;
}

// Both names must match. OUTER_VELOCITY_FILE gives kOrderOuterVelocityKey for the orders step and
// kRadiusOuterVelocityKey for the radiation step. FORCE_FILE gives null for either force step,
// since its keys are not in the searched list.
const TableKey* chainTableKey(const std::string& step, const std::string& key) {
  for (const TableKey* k : chainTableKeys())
    if (step == k->step && key == k->key) return k;
  return nullptr;
}

// Kind means equal header text, not the same table: another table with an identical header is
// accepted too. Split columns play no part in the comparison. Only the argument's header is
// checked for null, so each table listed in a key must have one.
bool readsKindOf(const TableKey& key, const StepFile& table) {
  if (table.header == nullptr) return false;
  for (const StepFile* read : key.reads)
    if (std::strcmp(read->header, table.header) == 0) return true;
  return false;
}

// Builds the message only; the caller has already decided that the file does not fit. The key must
// list at least one table, and the first must have a header, because the closing words quote it.
std::string wrongTableReason(const TableKey& key, const std::string& path, const StepFile* found,
                             const std::string& header) {
  // A header beyond any of ours is cut: it names the file's kind, not its text.
  const std::string shown = header.size() > 160 ? header.substr(0, 160) + "..." : header;
  // A recognised table is named by its description and step, and the header text is then left out.
  // Only an unrecognised file shows its header: one of 160 characters appears whole, one of 161 as
  // its first 160 followed by three dots.
  const std::string is = found != nullptr ? "is " + std::string(found->what) + " of " + found->step
                                          : "holds no table of the run (its header is \"" + shown + "\")";
  return std::string(key.step) + ": " + key.key + " \"" + path + "\" " + is + "; the link reads " + key.wants +
         " under this key, a table whose header is \"" + key.reads.front()->header + "\", and no other kind";
}

}  // namespace io
