#pragma once
// The files of the solve phase's linear solve, one list for the solve and
// for the run's file plan: it reads the system the system build handed over
// (the binary files first, the MatrixMarket files when those do not load)
// and writes the solution and the preconditioner's shift log.
namespace linear_solve_files {

inline constexpr char kSolution[] = "solution";
inline constexpr char kSolutionMatrixMarket[] = "solution.mm";
// The incomplete factorisation's log of diagonal shifts.
inline constexpr char kPreconditionerLog[] = "checkCoeff.dat";

inline constexpr const char* kReads[] = {"system_matrices", "matrix.mm", "load_vector", "RHS.mm"};
inline constexpr const char* kWrites[] = {kSolution, kSolutionMatrixMarket, kPreconditionerLog};

}  // namespace linear_solve_files
