#pragma once
// The modal solve of a structural run: reads K ("system_matrices") and M
// ("mass_matrix"), solves K x = lambda M x densely or sparsely, writes the
// mode tables and shape files, and logs a summary. Also the solver
// self-test group.
#include <string>

#include "linalg/EigenModeRecords.h"

namespace solver {

class StructuralModalSolver {
 public:
  StructuralModalSolver() = delete;

  // True when at least one mode was extracted and "modal_frequencies.csv"
  // was written. A failure names its reason on the check log and standard
  // error. Earlier results of the modal solve are removed first.
  static bool solveFromFiles(const char* stiffnessPath, const char* massPath);

  // The settings of the run's STRUCTURAL_MODAL block.
  static EigenModeSolverSettings settingsFromConditions();

  // Dense test, Spectra check, sparse test, then the cylindrical radiation
  // check; stops at the first failure. Prints nothing.
  static bool runUnitTests();

  // The radiation check belongs to the vibration analyses above this layer;
  // they register it here. Without it the group cannot pass.
  using UnitTest = bool (*)();
  static void setRadiationUnitTest(UnitTest test);
  static UnitTest radiationUnitTest();
};

}  // namespace solver
