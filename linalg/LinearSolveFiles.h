#pragma once
// The names the linear solve writes its solution and the preconditioner's
// shift log under, entries of the run's one table of step files, which
// also lists what the solve reads.
#include "core/io/StepFileTable.h"

namespace linear_solve_files {

inline constexpr const char* kSolution = io::kSolutionFile;
inline constexpr const char* kSolutionMatrixMarket = io::kSolutionMatrixMarketFile;
inline constexpr const char* kPreconditionerLog = io::kPreconditionerLogFile;

}  // namespace linear_solve_files
