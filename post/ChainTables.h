#pragma once
// The tables the modal solve, the force mappings and the vibration chain
// write, and the keys under which a link reads them, as the chain's links
// name them. They are declared once, with every other file of a run's
// steps, in the run's one table of step files (core/io/StepFileTable.h).
#include "core/io/StepFileTable.h"

namespace motor_nvh {

using ChainTable = io::StepFile;
using io::TableKey;

using io::kCircumferentialOrderSummaryTable;
using io::kCircumferentialOrdersTable;
using io::kExpandedOuterVelocityTable;
using io::kForceOrderGridTable;
using io::kForceOrdersTable;
using io::kForceOrderSummaryTable;
using io::kModalParticipationTable;
using io::kModeShapeTable;
using io::kModeTable;
using io::kNodalForceNodesTable;
using io::kNodalForceReducedTable;
using io::kNodalForceSpectrumTable;
using io::kNodalForceSummaryTable;
using io::kOuterVelocitySummaryTable;
using io::kOuterVelocityTable;
using io::kRadiationContributionsTable;
using io::kRadiationPeaksTable;
using io::kRadiationSummaryTable;
using io::kResponseSummaryTable;
using io::kResponseVectorsTable;
using io::kToothForceNodesTable;
using io::kToothForceReducedTable;
using io::kToothForceSummaryTable;

using io::kModeShapeKey;
using io::kModeTableKey;
using io::kOrderOuterVelocityKey;
using io::kOrderSpectrumKey;
using io::kRadiusOuterVelocityKey;
using io::kReducedForceKey;
using io::kResponseKey;

using io::chainTableKey;
using io::chainTableKeys;
using io::chainTableNamed;
using io::chainTableOfHeader;
using io::chainTables;
using io::chainTablesOf;
using io::isHeaderOf;
using io::readsKindOf;
using io::wrongTableReason;

}  // namespace motor_nvh
