#pragma once
// Every table the modal solve, the force mappings and the vibration chain
// write, declared once with the step that writes it, what it is and the
// header it is written with; and every key under which a link reads a
// table, with the tables it takes. A link reads a table by its header: the
// header line tells the kind of table, its columns are taken by name, and
// a table of another kind is refused, never read by column position.
#include <string>
#include <vector>

namespace motor_nvh {

struct ChainTable {
  const char* file;    // the name the step writes it under (a key may rename it)
  const char* step;    // the switch of the step that writes it
  const char* what;    // what it is, for messages: "the frequency response's summary"
  const char* header;  // the header line it is written with, without the line end
  // The columns a cyclic sector's response appends to the header, split by
  // sign family, or null for a table without them.
  const char* splitColumns = nullptr;
  // The switch of the step's block that turns writing it on
  // ("WRITE_REDUCED_RESPONSE"), or null for a table the step always writes.
  const char* switchKey = nullptr;
  // The key of the step's block that names the file it is written to
  // ("EXPANDED_OUTER_VELOCITY_FILE"), or null for one written under `file`.
  const char* nameKey = nullptr;
};

extern const ChainTable kModeTable;
extern const ChainTable kModeShapeTable;
extern const ChainTable kToothForceNodesTable;
extern const ChainTable kToothForceSummaryTable;
extern const ChainTable kToothForceReducedTable;
extern const ChainTable kNodalForceSummaryTable;
extern const ChainTable kNodalForceNodesTable;
extern const ChainTable kNodalForceReducedTable;
extern const ChainTable kNodalForceSpectrumTable;
extern const ChainTable kForceOrdersTable;
extern const ChainTable kForceOrderSummaryTable;
extern const ChainTable kForceOrderGridTable;
extern const ChainTable kResponseSummaryTable;
extern const ChainTable kModalParticipationTable;
extern const ChainTable kResponseVectorsTable;
extern const ChainTable kOuterVelocityTable;
extern const ChainTable kOuterVelocitySummaryTable;
extern const ChainTable kCircumferentialOrdersTable;
extern const ChainTable kCircumferentialOrderSummaryTable;
extern const ChainTable kExpandedOuterVelocityTable;
extern const ChainTable kRadiationSummaryTable;
extern const ChainTable kRadiationContributionsTable;
extern const ChainTable kRadiationPeaksTable;

// All of them, in the order of the steps.
const std::vector<const ChainTable*>& chainTables();

// The tables the step `step` (its switch) writes, in the order it writes them.
std::vector<const ChainTable*> chainTablesOf(const std::string& step);

// The table written under the default name `file`; null for another name.
const ChainTable* chainTableNamed(const std::string& file);

// True when `line` (a header line, its line end removed) is the header
// `table` is written with, alone or with its split columns appended.
bool isHeaderOf(const ChainTable& table, const std::string& line);
// The table whose header `line` is (of tables that share one, the one
// written under the name `file` when there is such, else the first); null
// when it is the header of no table of the run.
const ChainTable* chainTableOfHeader(const std::string& line, const std::string& file = "");

// A key under which a link reads a table, and the tables it takes (tables
// of one header are one kind; the list names each that may be meant).
struct TableKey {
  const char* step;  // "MOTOR_NVH_OUTER_VELOCITY"
  const char* key;   // "RESPONSE_FILE"
  const char* wants; // the tables it takes, for messages: "the response vectors of MOTOR_NVH_FREQUENCY_RESPONSE"
  std::vector<const ChainTable*> reads;
};

extern const TableKey kModeTableKey;           // MOTOR_NVH_FREQUENCY_RESPONSE MODAL_FREQUENCY_FILE
extern const TableKey kModeShapeKey;           // MOTOR_NVH_FREQUENCY_RESPONSE MODAL_MODE_FILE
extern const TableKey kReducedForceKey;        // MOTOR_NVH_FREQUENCY_RESPONSE REDUCED_FORCE_FILE
extern const TableKey kResponseKey;            // MOTOR_NVH_OUTER_VELOCITY RESPONSE_FILE
extern const TableKey kOrderOuterVelocityKey;  // MOTOR_NVH_CIRCUMFERENTIAL_FFT OUTER_VELOCITY_FILE
extern const TableKey kOrderSpectrumKey;       // MOTOR_NVH_ACOUSTIC_RADIATION ORDER_SPECTRUM_FILE
extern const TableKey kRadiusOuterVelocityKey; // MOTOR_NVH_ACOUSTIC_RADIATION OUTER_VELOCITY_FILE

// Every key under which a link reads a table, in chain order.
const std::vector<const TableKey*>& chainTableKeys();
// The key `key` of step `step`; null when the step reads no table under it.
const TableKey* chainTableKey(const std::string& step, const std::string& key);

// True when `table` is of a kind `key` reads.
bool readsKindOf(const TableKey& key, const ChainTable& table);

// Why `path`, named under `key`, is not read: it is `found` (null: no table
// of the run, its header being `header`), which is not a kind the key
// reads. "MOTOR_NVH_OUTER_VELOCITY: RESPONSE_FILE
// "motor_nvh_frequency_response_summary.csv" is the frequency response's
// summary of MOTOR_NVH_FREQUENCY_RESPONSE; the link reads the response
// vectors of MOTOR_NVH_FREQUENCY_RESPONSE under this key, a table whose
// header is "frequency_hz,dof_id,...", and no other kind".
std::string wrongTableReason(const TableKey& key, const std::string& path, const ChainTable* found,
                             const std::string& header);

}  // namespace motor_nvh
