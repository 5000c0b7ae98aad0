#pragma once
// The one table of a run's steps and the files each reads and writes. Every
// file a step writes stands here once, beside the step (its switch) that
// writes it, a table's kind and header beside its name; every file a step
// reads under its own name, and every key of the document under which a
// step reads a file, stand here beside the step that reads it. The run's
// plan, the hand-over checks, each step's own run (what it removes and
// abandons) and the links that read a table by its header take a run's
// files from here, so no file name and its step are kept in two places.
//
// A link reads a table by its header: the header line tells the kind of
// table, its columns are taken by name, and a table of another kind is
// refused, never read by column position.
#include <string>
#include <vector>

namespace io {

// The steps, each by the switch that turns it on.
inline constexpr char kPreprocessingStep[] = "PRE_PROCESSING";
inline constexpr char kSystemBuildStep[] = "MAKE_SYSTEM_MATRICES";
inline constexpr char kLinearSolveStep[] = "SOLVE_EQUATION";
inline constexpr char kModalSolveStep[] = "STRUCTURAL_MODAL";
inline constexpr char kToothForceStep[] = "TOOTH_FORCE_MAPPING";
inline constexpr char kNodalForceStep[] = "MOTOR_NVH_NODAL_FORCE";
inline constexpr char kResponseStep[] = "MOTOR_NVH_FREQUENCY_RESPONSE";
inline constexpr char kOuterVelocityStep[] = "MOTOR_NVH_OUTER_VELOCITY";
inline constexpr char kOrdersStep[] = "MOTOR_NVH_CIRCUMFERENTIAL_FFT";
inline constexpr char kRadiationStep[] = "MOTOR_NVH_ACOUSTIC_RADIATION";
inline constexpr char kPostprocessingStep[] = "POST_PROCESSING";

// The names the engine's writers and readers use, each the name of an
// entry of the table below.
inline constexpr char kSystemFingerprintFile[] = "system_fingerprint";
inline constexpr char kSolutionFingerprintFile[] = "solution_fingerprint";
inline constexpr char kModalFingerprintFile[] = "modal_fingerprint";
// The chain's fingerprint: written by the response, extended by each link
// after it and by the force mappings, whose reduced forces it vouches for.
inline constexpr char kVibrationFingerprintFile[] = "vibration_fingerprint";
// The element matrices and loads preprocessing writes for the system build.
inline constexpr char kElementMatricesFile[] = "element_h_matrices";
inline constexpr char kElementLoadsFile[] = "element_rhs_structural";
// The system the build hands to the solves: binary, and as MatrixMarket text.
inline constexpr char kSystemMatricesFile[] = "system_matrices";
inline constexpr char kLoadVectorFile[] = "load_vector";
inline constexpr char kMatrixMarketFile[] = "matrix.mm";
inline constexpr char kLoadMatrixMarketFile[] = "RHS.mm";
inline constexpr char kMassMatrixFile[] = "mass_matrix";
inline constexpr char kSolutionFile[] = "solution";
inline constexpr char kSolutionMatrixMarketFile[] = "solution.mm";
// The incomplete factorisation's log of diagonal shifts.
inline constexpr char kPreconditionerLogFile[] = "checkCoeff.dat";
// A sector's modes: one row per mode, its cyclic sign among them.
inline constexpr char kCyclicExpansionTable[] = "modal_cyclic_full_expansion.csv";
inline constexpr char kCyclicExpansionHeader[] =
    "mode_id,frequency_hz,cyclic_sign,sector_count,sector_angle_deg,boundary_pair_count,boundary_dot_sum";
// The columns a cyclic sector's response and outer velocity append to their
// headers, split by sign family.
inline constexpr char kResponseSplitColumns[] =
    "periodic_displacement_real,periodic_displacement_imag,periodic_velocity_real,periodic_velocity_imag,"
    "antiperiodic_displacement_real,antiperiodic_displacement_imag,antiperiodic_velocity_real,"
    "antiperiodic_velocity_imag";
inline constexpr char kOuterVelocitySplitColumns[] =
    "periodic_un_real,periodic_un_imag,periodic_vn_real,periodic_vn_imag,antiperiodic_un_real,antiperiodic_un_imag,"
    "antiperiodic_vn_real,antiperiodic_vn_imag";
// The radiation's warning of a radius out of range, no table.
inline constexpr char kRadiationWarningFile[] = "motor_nvh_acoustic_radiation_warning.txt";

// One file a step writes.
struct StepFile {
  const char* file;  // the name the step writes it under (a key may rename it)
  const char* step;  // the switch of the step that writes it
  // For a table a link reads by its header: what it is, for messages ("the
  // frequency response's summary"), and the header line it is written
  // with, without the line end; null for any other file.
  const char* what = nullptr;
  const char* header = nullptr;
  // The columns a cyclic sector's run appends to the header, split by sign
  // family, or null for a table without them.
  const char* splitColumns = nullptr;
  // The switch of the step's block that turns writing it on
  // ("WRITE_REDUCED_RESPONSE"), or null for a file the step always writes.
  const char* switchKey = nullptr;
  // The key of the step's block that names the file it is written to
  // ("EXPANDED_OUTER_VELOCITY_FILE"), or null for one written under `file`.
  const char* nameKey = nullptr;
};

// The tables a link reads by its header, each with its kind and header.
// The switch of the nodal force mapping that writes the force orders.
inline constexpr char kForceOrderSwitch[] = "FORCE_CIRCUMFERENTIAL_ORDER";

// The reduced force vectors of a time step and of a harmonic share one
// header, so that either may be handed to the frequency response.
inline constexpr char kReducedForceHeader[] = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag";

inline constexpr StepFile kModeTable{
    "modal_frequencies.csv", kModalSolveStep, "the mode table",
    "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver"};
inline constexpr StepFile kModeShapeTable{"modal_modes.csv", kModalSolveStep, "the mode shapes",
                                          "mode_id,node_id,ux,uy,uz"};
inline constexpr StepFile kToothForceNodesTable{
    "tooth_force_mapping_nodes.csv", kToothForceStep, "the tooth force mapping's node forces",
    "frequency_hz,tooth_id,smat_id,node_id,theta_rad,fx_real,fx_imag,fy_real,"
    "fy_imag,weight"};
inline constexpr StepFile kToothForceSummaryTable{
    "tooth_force_mapping_summary.csv", kToothForceStep, "the tooth force mapping's summary",
    "frequency_hz,tooth_id,smat_id,distribution,matched_segments,matched_nodes,boundary_length,theta_rad,"
    "input_fx_real,input_fx_imag,input_fy_real,input_fy_imag,mapped_fx_real,mapped_fx_imag,mapped_fy_real,"
    "mapped_fy_imag"};
inline constexpr StepFile kToothForceReducedTable{
    "tooth_force_reduced_vectors.csv", kToothForceStep,
    "the tooth force mapping's reduced vectors (a report that no link reads)",
    "frequency_hz,dof_id,value_real,value_imag"};
inline constexpr StepFile kNodalForceSummaryTable{
    "motor_nvh_nodal_force_summary.csv", kNodalForceStep, "the nodal force mapping's summary",
    "step_no,sub_step_no,block_step_no,time,num_records,matched_nodes,"
    "missing_nodes,total_fx,total_fy,total_fz,mapped_fx,mapped_fy,mapped_fz,"
    "reduced_dofs"};
inline constexpr StepFile kNodalForceNodesTable{"motor_nvh_nodal_force_nodes.csv", kNodalForceStep,
                                                "the nodal force mapping's node forces",
                                                "step_no,sub_step_no,block_step_no,time,node_id,matched,fx,fy,fz"};
inline constexpr StepFile kNodalForceReducedTable{"motor_nvh_nodal_force_reduced_vectors.csv", kNodalForceStep,
                                                  "the nodal force mapping's reduced force vectors of the time steps",
                                                  kReducedForceHeader};
inline constexpr StepFile kNodalForceSpectrumTable{
    "motor_nvh_nodal_force_fft_reduced_vectors.csv",
    kNodalForceStep,
    "the nodal force mapping's reduced force vectors of the harmonics (TIME_FFT)",
    kReducedForceHeader,
    nullptr,
    "TIME_FFT"};
inline constexpr StepFile kForceOrdersTable{"motor_nvh_force_circumferential_orders.csv",
                                            kNodalForceStep,
                                            "the force circumferential orders",
                                            "frequency_hz,component,order,value_real,value_imag,value_abs,phase_rad",
                                            nullptr,
                                            kForceOrderSwitch};
inline constexpr StepFile kForceOrderSummaryTable{
    "motor_nvh_force_circumferential_order_summary.csv",
    kNodalForceStep,
    "the force circumferential order summary",
    "frequency_hz,component,dominant_order,dominant_order_abs,order0_abs,"
    "order2_abs,order6_abs,order12_abs,total_order_energy,num_angle_samples,"
    "num_source_nodes",
    nullptr,
    kForceOrderSwitch};
inline constexpr StepFile kForceOrderGridTable{"motor_nvh_force_circumferential_grid.csv",
                                               kNodalForceStep,
                                               "the force circumferential grid",
                                               "frequency_hz,theta_rad,fr_real,fr_imag,ft_real,ft_imag,fxy_abs",
                                               nullptr,
                                               kForceOrderSwitch};
inline constexpr StepFile kResponseSummaryTable{
    "motor_nvh_frequency_response_summary.csv", kResponseStep, "the frequency response's summary",
    "frequency_hz,step_no,sub_step_no,block_step_no,source_value,"
    "max_displacement_abs,max_velocity_abs,modal_energy_sum,dominant_mode_id,"
    "dominant_mode_frequency_hz,warning"};
inline constexpr StepFile kModalParticipationTable{
    "motor_nvh_modal_participation.csv", kResponseStep, "the modal participation",
    "frequency_hz,mode_id,modal_frequency_hz,zeta,modal_force_real,"
    "modal_force_imag,modal_force_abs,modal_coordinate_real,"
    "modal_coordinate_imag,modal_coordinate_abs,participation_abs,phase_rad"};
inline constexpr StepFile kResponseVectorsTable{"motor_nvh_response_reduced_vectors.csv",
                                                kResponseStep,
                                                "the response vectors",
                                                "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,"
                                                "velocity_imag",
                                                kResponseSplitColumns,
                                                "WRITE_REDUCED_RESPONSE"};
inline constexpr StepFile kOuterVelocityTable{
    "motor_nvh_outer_velocity.csv", kOuterVelocityStep, "the outer velocity",
    "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,"
    "vn_abs",
    kOuterVelocitySplitColumns};
inline constexpr StepFile kOuterVelocitySummaryTable{"motor_nvh_outer_velocity_summary.csv", kOuterVelocityStep,
                                                     "the outer velocity's summary",
                                                     "frequency_hz,max_un_abs,max_vn_abs,rms_vn_abs,integral_vn2_ds,"
                                                     "total_weight,num_outer_nodes"};
inline constexpr StepFile kCircumferentialOrdersTable{
    "motor_nvh_circumferential_orders.csv", kOrdersStep, "the circumferential orders",
    "frequency_hz,order,value_real,value_imag,value_abs,phase_rad,quantity"};
inline constexpr StepFile kCircumferentialOrderSummaryTable{
    "motor_nvh_circumferential_order_summary.csv", kOrdersStep, "the circumferential order summary",
    "frequency_hz,dominant_order,dominant_order_abs,order0_abs,order2_abs,order6_abs,order12_abs,"
    "total_order_energy,num_angle_samples,num_source_points,quantity"};
inline constexpr StepFile kExpandedOuterVelocityTable{
    "motor_nvh_outer_velocity_expanded.csv",
    kOrdersStep,
    "the expanded outer velocity",
    "frequency_hz,expanded_point_id,copy_index,theta_rad,x,y,nx,ny,un_real,"
    "un_imag,vn_real,vn_imag,vn_abs,un_abs",
    nullptr,
    "WRITE_EXPANDED_OUTER_VELOCITY",
    "EXPANDED_OUTER_VELOCITY_FILE"};
inline constexpr StepFile kRadiationSummaryTable{
    "motor_nvh_acoustic_radiation_summary.csv", kRadiationStep, "the acoustic radiation summary",
    "frequency_hz,total_index,total_index_db,relative_to_max_db,dominant_order,"
    "dominant_order_index,dominant_order_db,a_weighting_db,a_weighted_db"};
inline constexpr StepFile kRadiationContributionsTable{"motor_nvh_acoustic_order_contributions.csv", kRadiationStep,
                                                       "the acoustic order contributions",
                                                       "frequency_hz,order,kR,sigma,velocity_order_abs,power_index,"
                                                       "power_index_db"};
inline constexpr StepFile kRadiationPeaksTable{"motor_nvh_acoustic_radiation_peaks.csv", kRadiationStep,
                                               "the acoustic radiation peaks",
                                               "rank,frequency_hz,total_index,total_index_db,relative_to_max_db,"
                                               "dominant_order,dominant_order_index,dominant_order_db,a_weighted_db"};

// Every file any step writes, in run order: the step's own files first,
// then the fingerprint the run writes for its hand-over.
const std::vector<const StepFile*>& writtenFiles();
// The files step writes, in the order it writes them; fingerprints: with
// the fingerprint the run writes for the step's hand-over.
std::vector<const StepFile*> filesWrittenBy(const std::string& step, bool fingerprints = false);
// Whether name is a fingerprint, a record of a step's hand-over that the run
// writes and a later start reads (and extends).
bool isFingerprintFile(const std::string& name);

// A file a step reads under its own name: another step's hand-over, of this
// run or of an earlier one.
struct StepRead {
  enum When { ALWAYS, CYCLIC_SECTOR };
  const char* step;
  const char* file;
  // A cyclic sector's response takes each mode's cyclic sign from the
  // modal run; other runs do not read that table.
  When when = ALWAYS;
};
// The files step reads under its own names, in the order it takes them.
std::vector<const StepRead*> filesReadBy(const std::string& step);

// A key of a step's block that names a file the step reads, and the tables
// it takes (tables of one header are one kind; the list names each that may
// be meant). A key without tables names a file of the user's (a force file).
struct TableKey {
  const char* step;   // "MOTOR_NVH_OUTER_VELOCITY"
  const char* key;    // "RESPONSE_FILE"
  const char* wants;  // the tables it takes, for messages: "the response vectors of MOTOR_NVH_FREQUENCY_RESPONSE"
  std::vector<const StepFile*> reads;
};

extern const TableKey kModeTableKey;            // MOTOR_NVH_FREQUENCY_RESPONSE MODAL_FREQUENCY_FILE
extern const TableKey kModeShapeKey;            // MOTOR_NVH_FREQUENCY_RESPONSE MODAL_MODE_FILE
extern const TableKey kReducedForceKey;         // MOTOR_NVH_FREQUENCY_RESPONSE REDUCED_FORCE_FILE
extern const TableKey kResponseKey;             // MOTOR_NVH_OUTER_VELOCITY RESPONSE_FILE
extern const TableKey kOrderOuterVelocityKey;   // MOTOR_NVH_CIRCUMFERENTIAL_FFT OUTER_VELOCITY_FILE
extern const TableKey kOrderSpectrumKey;        // MOTOR_NVH_ACOUSTIC_RADIATION ORDER_SPECTRUM_FILE
extern const TableKey kRadiusOuterVelocityKey;  // MOTOR_NVH_ACOUSTIC_RADIATION OUTER_VELOCITY_FILE

// The keys under which step reads files, tables or the user's, in the order
// it takes them.
std::vector<const TableKey*> keysReadBy(const std::string& step);

// ---- the tables a link reads by their header

// All of them, in the order of the steps.
const std::vector<const StepFile*>& chainTables();
// The tables the step `step` (its switch) writes, in the order it writes them.
std::vector<const StepFile*> chainTablesOf(const std::string& step);
// The table written under the default name `file`; null for another name.
const StepFile* chainTableNamed(const std::string& file);

// True when `line` (a header line, its line end removed) is the header
// `table` is written with, alone or with its split columns appended.
bool isHeaderOf(const StepFile& table, const std::string& line);
// The table whose header `line` is (of tables that share one, the one
// written under the name `file` when there is such, else the first); null
// when it is the header of no table of the run.
const StepFile* chainTableOfHeader(const std::string& line, const std::string& file = "");

// Every key under which a link reads a table, in chain order.
const std::vector<const TableKey*>& chainTableKeys();
// The key `key` of step `step`; null when the step reads no table under it.
const TableKey* chainTableKey(const std::string& step, const std::string& key);

// True when `table` is of a kind `key` reads.
bool readsKindOf(const TableKey& key, const StepFile& table);

// Why `path`, named under `key`, is not read: it is `found` (null: no table
// of the run, its header being `header`), which is not a kind the key
// reads. "MOTOR_NVH_OUTER_VELOCITY: RESPONSE_FILE
// "motor_nvh_frequency_response_summary.csv" is the frequency response's
// summary of MOTOR_NVH_FREQUENCY_RESPONSE; the link reads the response
// vectors of MOTOR_NVH_FREQUENCY_RESPONSE under this key, a table whose
// header is "frequency_hz,dof_id,...", and no other kind".
std::string wrongTableReason(const TableKey& key, const std::string& path, const StepFile* found,
                             const std::string& header);

}  // namespace io
