// Times one modal solve of "system_matrices" and "mass_matrix" in the
// current directory: modal_bench <solver kind 0|1|2> <modes>. Prints the
// wall time of the solve and the peak resident memory of the process, so
// each solver kind is measured in a process of its own (see
// bench/modal_bench.py, which also times scipy on the same pair).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "linalg/StructuralModalSolver.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: modal_bench <solver kind> <modes>\n");
    return 2;
  }
  auto& modal = conditions.structural_input.structural_modal;
  modal.SOLVER = std::atoi(argv[1]);
  modal.NUM_MODES = std::atoi(argv[2]);
  modal.REMOVE_RIGID_BODY_MODES = 0;
  bool solved = false;
  const auto start = std::chrono::steady_clock::now();
  {
    utility::Checker checker;
    utility::Outputter outputter;
    solved = solver::StructuralModalSolver::solveFromFiles("system_matrices", "mass_matrix");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("solved=%d seconds=%.3f peak_mb=%.1f\n", solved ? 1 : 0, seconds, usage.ru_maxrss / 1024.0);
  return solved ? 0 : 1;
}
