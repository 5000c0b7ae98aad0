/*
 * Declares the CSV tables that the modal solve, the force mappings and the vibration links write,
 * each with its exact header, and the keys under which a later link reads them. Two lists of
 * pointers to these constants feed the linear searches by step, file name, header line or key.
 * Together they let a reader trace a file's header line to its table, test whether a key accepts
 * that kind, and word the refusal if it does not. A kind is told by its header text, so tables
 * with equal headers count as one kind.
 */
#include "post/ChainTables.h"

#include "linalg/ModalResultFiles.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CyclicSignFamilies.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/OuterBoundaryVelocity.h"

namespace motor_nvh {

namespace {

// Compared as text with the step names callers pass in, and printed in messages, so a changed
// spelling here makes chainTablesOf and chainTableKey find nothing for the old name.
const char kModal[] = "STRUCTURAL_MODAL";
const char kTooth[] = "TOOTH_FORCE_MAPPING";
const char kNodal[] = "MOTOR_NVH_NODAL_FORCE";
const char kResponse[] = "MOTOR_NVH_FREQUENCY_RESPONSE";
const char kOuter[] = "MOTOR_NVH_OUTER_VELOCITY";
const char kOrders[] = "MOTOR_NVH_CIRCUMFERENTIAL_FFT";
const char kRadiation[] = "MOTOR_NVH_ACOUSTIC_RADIATION";

// The switch of the nodal force mapping that writes the force orders.
const char kForceOrderSwitch[] = "FORCE_CIRCUMFERENTIAL_ORDER";

// The reduced force vectors of a time step and of a harmonic share one
// header, so that either may be handed to the frequency response.
const char kReducedForceHeader[] = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag";

}  // namespace

// The fields in order are the file name, the step that writes it, the words for messages and the
// exact header. Some tables add the columns a split by sign family appends, the switch that asks
// for the table, and the key that sets its path.
const ChainTable kModeTable{"modal_frequencies.csv", kModal, "the mode table", solver::kModalFrequenciesHeader};
const ChainTable kModeShapeTable{"modal_modes.csv", kModal, "the mode shapes", solver::kModalModesHeader};
const ChainTable kToothForceNodesTable{kToothForceNodesFile, kTooth, "the tooth force mapping's node forces",
                                       "frequency_hz,tooth_id,smat_id,node_id,theta_rad,fx_real,fx_imag,fy_real,"
                                       "fy_imag,weight"};
const ChainTable kToothForceSummaryTable{
    kToothForceSummaryFile, kTooth, "the tooth force mapping's summary",
    "frequency_hz,tooth_id,smat_id,distribution,matched_segments,matched_nodes,boundary_length,theta_rad,"
    "input_fx_real,input_fx_imag,input_fy_real,input_fy_imag,mapped_fx_real,mapped_fx_imag,mapped_fy_real,"
    "mapped_fy_imag"};
const ChainTable kToothForceReducedTable{kToothForceReducedFile, kTooth,
                                         "the tooth force mapping's reduced vectors (a report that no link reads)",
                                         "frequency_hz,dof_id,value_real,value_imag"};
const ChainTable kNodalForceSummaryTable{kNodalForceSummaryFile, kNodal, "the nodal force mapping's summary",
                                         "step_no,sub_step_no,block_step_no,time,num_records,matched_nodes,"
                                         "missing_nodes,total_fx,total_fy,total_fz,mapped_fx,mapped_fy,mapped_fz,"
                                         "reduced_dofs"};
const ChainTable kNodalForceNodesTable{kNodalForceNodesFile, kNodal, "the nodal force mapping's node forces",
                                       "step_no,sub_step_no,block_step_no,time,node_id,matched,fx,fy,fz"};
const ChainTable kNodalForceReducedTable{kNodalForceReducedFile, kNodal,
                                         "the nodal force mapping's reduced force vectors of the time steps",
                                         kReducedForceHeader};
// Has the header of the time step table above, so readsKindOf cannot tell the two apart; the file
// name alone does, in chainTableOfHeader.
const ChainTable kNodalForceSpectrumTable{kNodalForceSpectrumFile, kNodal,
                                          "the nodal force mapping's reduced force vectors of the harmonics (TIME_FFT)",
                                          kReducedForceHeader, nullptr, "TIME_FFT"};
const ChainTable kForceOrdersTable{kForceOrdersFile, kNodal, "the force circumferential orders",
                                   "frequency_hz,component,order,value_real,value_imag,value_abs,phase_rad", nullptr,
                                   kForceOrderSwitch};
const ChainTable kForceOrderSummaryTable{kForceOrderSummaryFile, kNodal, "the force circumferential order summary",
                                         "frequency_hz,component,dominant_order,dominant_order_abs,order0_abs,"
                                         "order2_abs,order6_abs,order12_abs,total_order_energy,num_angle_samples,"
                                         "num_source_nodes",
                                         nullptr, kForceOrderSwitch};
const ChainTable kForceOrderGridTable{kForceOrderGridFile, kNodal, "the force circumferential grid",
                                      "frequency_hz,theta_rad,fr_real,fr_imag,ft_real,ft_imag,fxy_abs", nullptr,
                                      kForceOrderSwitch};
const ChainTable kResponseSummaryTable{kFrequencyResponseFiles[0], kResponse, "the frequency response's summary",
                                       "frequency_hz,step_no,sub_step_no,block_step_no,source_value,"
                                       "max_displacement_abs,max_velocity_abs,modal_energy_sum,dominant_mode_id,"
                                       "dominant_mode_frequency_hz,warning"};
const ChainTable kModalParticipationTable{kFrequencyResponseFiles[1], kResponse, "the modal participation",
                                          "frequency_hz,mode_id,modal_frequency_hz,zeta,modal_force_real,"
                                          "modal_force_imag,modal_force_abs,modal_coordinate_real,"
                                          "modal_coordinate_imag,modal_coordinate_abs,participation_abs,phase_rad"};
// Valid with its plain header or with the split columns appended; isHeaderOf accepts both forms.
const ChainTable kResponseVectorsTable{kFrequencyResponseFiles[2], kResponse, "the response vectors",
                                       "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,"
                                       "velocity_imag",
                                       kResponseSplitColumns, "WRITE_REDUCED_RESPONSE"};
// The circumferential analysis reads these cells by position: 0 is the frequency, 2 to 10 the
// angle, point, normal and values, 11 vn_abs, and the split starts at 12. Moving or adding a
// column here needs the same change there.
const ChainTable kOuterVelocityTable{kOuterVelocityFiles[0], kOuter, "the outer velocity",
                                     "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,"
                                     "vn_abs",
                                     kOuterVelocitySplitColumns};
const ChainTable kOuterVelocitySummaryTable{kOuterVelocityFiles[1], kOuter, "the outer velocity's summary",
                                            "frequency_hz,max_un_abs,max_vn_abs,rms_vn_abs,integral_vn2_ds,"
                                            "total_weight,num_outer_nodes"};
const ChainTable kCircumferentialOrdersTable{kCircumferentialOrderFiles[0], kOrders, "the circumferential orders",
                                             "frequency_hz,order,value_real,value_imag,value_abs,phase_rad,quantity"};
const ChainTable kCircumferentialOrderSummaryTable{
    kCircumferentialOrderFiles[1], kOrders, "the circumferential order summary",
    "frequency_hz,dominant_order,dominant_order_abs,order0_abs,order2_abs,order6_abs,order12_abs,"
    "total_order_energy,num_angle_samples,num_source_points,quantity"};
// Has no split columns, because the expansion has already joined both families into un and vn with
// the sign of each copy. The last field names the setting that holds the path, so the file name
// here need not be the one written.
const ChainTable kExpandedOuterVelocityTable{"motor_nvh_outer_velocity_expanded.csv", kOrders,
                                             "the expanded outer velocity",
                                             "frequency_hz,expanded_point_id,copy_index,theta_rad,x,y,nx,ny,un_real,"
                                             "un_imag,vn_real,vn_imag,vn_abs,un_abs",
                                             nullptr, "WRITE_EXPANDED_OUTER_VELOCITY",
                                             "EXPANDED_OUTER_VELOCITY_FILE"};
const ChainTable kRadiationSummaryTable{kRadiationFiles[0], kRadiation, "the acoustic radiation summary",
                                        "frequency_hz,total_index,total_index_db,relative_to_max_db,dominant_order,"
                                        "dominant_order_index,dominant_order_db,a_weighting_db,a_weighted_db"};
const ChainTable kRadiationContributionsTable{kRadiationFiles[1], kRadiation, "the acoustic order contributions",
                                              "frequency_hz,order,kR,sigma,velocity_order_abs,power_index,"
                                              "power_index_db"};
const ChainTable kRadiationPeaksTable{kRadiationFiles[2], kRadiation, "the acoustic radiation peaks",
                                      "rank,frequency_hz,total_index,total_index_db,relative_to_max_db,"
                                      "dominant_order,dominant_order_index,dominant_order_db,a_weighted_db"};

// A table must stand in this list to be found by any lookup below. Order counts as well: where two
// tables share a header and the file name decides nothing, chainTableOfHeader returns the earlier
// one, here the time step forces before the harmonics. The list is built on the first call and its
// pointers stay valid, since they point to constants of the program.
const std::vector<const ChainTable*>& chainTables() {
  static const std::vector<const ChainTable*> tables{
      &kModeTable,           &kModeShapeTable,
      &kToothForceNodesTable, &kToothForceSummaryTable, &kToothForceReducedTable,
      &kNodalForceSummaryTable, &kNodalForceNodesTable, &kNodalForceReducedTable, &kNodalForceSpectrumTable,
      &kForceOrdersTable,    &kForceOrderSummaryTable, &kForceOrderGridTable,
      &kResponseSummaryTable, &kModalParticipationTable, &kResponseVectorsTable,
      &kOuterVelocityTable,  &kOuterVelocitySummaryTable,
      &kCircumferentialOrdersTable, &kCircumferentialOrderSummaryTable, &kExpandedOuterVelocityTable,
      &kRadiationSummaryTable, &kRadiationContributionsTable, &kRadiationPeaksTable};
  return tables;
}

// Keeps the order of the full list: STRUCTURAL_MODAL gives the mode table, then the mode shapes.
// An unknown step gives an empty list.
std::vector<const ChainTable*> chainTablesOf(const std::string& step) {
  std::vector<const ChainTable*> tables;
  for (const ChainTable* table : chainTables())
    if (step == table->step) tables.push_back(table);
  return tables;
}

// Matches the declared name exactly, so "out/modal_modes.csv" finds nothing, and neither does an
// expanded outer velocity written under another name.
const ChainTable* chainTableNamed(const std::string& file) {
  for (const ChainTable* table : chainTables())
    if (file == table->file) return table;
  return nullptr;
}

// Compares the whole line without trimming: a trailing blank or carriage return, or just some of
// the split columns, makes it a different header.
bool isHeaderOf(const ChainTable& table, const std::string& line) {
  const std::string header = table.header;
  if (line == header) return true;
  return table.splitColumns != nullptr && line == header + "," + table.splitColumns;
}

// The header must match in every case; the file name then chooses among equal headers. A reduced
// force header in the spectrum's own file gives the spectrum table, and the same header in
// "forces.csv" gives the time step table. A header that fits no table gives null, which
// wrongTableReason expects as its found argument.
const ChainTable* chainTableOfHeader(const std::string& line, const std::string& file) {
  const ChainTable* first = nullptr;
  for (const ChainTable* table : chainTables()) {
    if (!isHeaderOf(*table, line)) continue;
    if (file == table->file) return table;
    if (first == nullptr) first = table;
  }
  return first;
}

// A key holds the reading step, the name of the setting, the words for what is wanted and the
// tables it accepts. The accepted list must not be empty, because wrongTableReason quotes the
// header of its first entry.
const TableKey kModeTableKey{kResponse, "MODAL_FREQUENCY_FILE", "the mode table of STRUCTURAL_MODAL", {&kModeTable}};
const TableKey kModeShapeKey{kResponse, "MODAL_MODE_FILE", "the mode shapes of STRUCTURAL_MODAL", {&kModeShapeTable}};
// Either table may feed the frequency response, which is why they share one header. Listing both
// also records that the harmonics are a valid source.
const TableKey kReducedForceKey{kResponse, "REDUCED_FORCE_FILE",
                                "the reduced force vectors of MOTOR_NVH_NODAL_FORCE (of the time steps, or of the "
                                "harmonics with TIME_FFT)",
                                {&kNodalForceReducedTable, &kNodalForceSpectrumTable}};
const TableKey kResponseKey{kOuter, "RESPONSE_FILE", "the response vectors of MOTOR_NVH_FREQUENCY_RESPONSE",
                            {&kResponseVectorsTable}};
const TableKey kOrderOuterVelocityKey{kOrders, "OUTER_VELOCITY_FILE", "the outer velocity of MOTOR_NVH_OUTER_VELOCITY",
                                      {&kOuterVelocityTable}};
const TableKey kOrderSpectrumKey{kRadiation, "ORDER_SPECTRUM_FILE",
                                 "the circumferential orders of MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                                 {&kCircumferentialOrdersTable}};
// The radius is the largest of the points' distances from the axis: the
// expanded points lie on the same circle, by their own x and y columns.
const TableKey kRadiusOuterVelocityKey{kRadiation, "OUTER_VELOCITY_FILE",
                                       "the outer velocity of MOTOR_NVH_OUTER_VELOCITY or the expanded outer velocity "
                                       "of MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                                       {&kOuterVelocityTable, &kExpandedOuterVelocityTable}};

// Each pair of step and key name occurs once here, and chainTableKey relies on that, as it returns
// the first match.
const std::vector<const TableKey*>& chainTableKeys() {
  static const std::vector<const TableKey*> keys{&kModeTableKey,          &kModeShapeKey,
                                                 &kReducedForceKey,       &kResponseKey,
                                                 &kOrderOuterVelocityKey, &kOrderSpectrumKey,
                                                 &kRadiusOuterVelocityKey};
  return keys;
}

// The step is needed beside the key name: OUTER_VELOCITY_FILE stands under both the
// circumferential orders and the acoustic radiation, and the second accepts the expanded table
// too. An unknown pair gives null.
const TableKey* chainTableKey(const std::string& step, const std::string& key) {
  for (const TableKey* k : chainTableKeys())
    if (step == k->step && key == k->key) return k;
  return nullptr;
}

// Compares header text and not table addresses, so a file still passes when its header was traced
// to another table with the same columns. The conversion to std::string matters: comparing two
// char pointers would compare addresses. Split columns play no part, since the plain header is
// compared.
bool readsKindOf(const TableKey& key, const ChainTable& table) {
  for (const ChainTable* read : key.reads)
    if (std::string(read->header) == table.header) return true;
  return false;
}

std::string wrongTableReason(const TableKey& key, const std::string& path, const ChainTable* found,
                             const std::string& header) {
  // A header beyond any of ours is cut: it names the file's kind, not its text.
  const std::string shown = header.size() > 160 ? header.substr(0, 160) + "..." : header;
  // A known table is named by its words and its step: mode shapes given as MODAL_FREQUENCY_FILE
  // read "is the mode shapes of STRUCTURAL_MODAL". An unknown one has just its header to show.
  const std::string is = found != nullptr ? "is " + std::string(found->what) + " of " + found->step
                                          : "holds no table of the run (its header is \"" + shown + "\")";
  // Quotes the plain header of the first accepted table, without any split columns.
  return std::string(key.step) + ": " + key.key + " \"" + path + "\" " + is + "; the link reads " + key.wants +
         " under this key, a table whose header is \"" + key.reads.front()->header +
         "\", and no other kind";
}

}  // namespace motor_nvh
