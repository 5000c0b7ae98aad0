#pragma once
// The radiation check the solver self-test group needs is registered
// process-wide (the run control registers it, and leaves it so). A test that
// sets it for its own purpose puts back what it found, so no test depends on
// what ran before it.
#include "linalg/StructuralModalSolver.h"

namespace modaltest {

class RadiationCheckScope {
 public:
  explicit RadiationCheckScope(solver::StructuralModalSolver::UnitTest test)
      : saved_(solver::StructuralModalSolver::radiationUnitTest()) {
    solver::StructuralModalSolver::setRadiationUnitTest(test);
  }
  ~RadiationCheckScope() { solver::StructuralModalSolver::setRadiationUnitTest(saved_); }
  RadiationCheckScope(const RadiationCheckScope&) = delete;
  RadiationCheckScope& operator=(const RadiationCheckScope&) = delete;

 private:
  solver::StructuralModalSolver::UnitTest saved_;
};

}  // namespace modaltest
