#include "control/SelfTestGroups.h"

#include <cstdio>

#include "control/SelfTestDirectory.h"
#include "linalg/DenseEigenModeSolver.h"
#include "linalg/SparseEigenModeSolver.h"
#include "linalg/StructuralModalSolver.h"
#include "post/CylindricalRadiation.h"
#include "thermal_network/ThermalSelfTests.h"

namespace controller {

void registerRadiationSelfTest() {
  solver::StructuralModalSolver::setRadiationUnitTest(&motor_nvh::runCylindricalRadiationUnitTests);
}

namespace {

bool notAvailable(const char* test) {
  std::printf("%s: not available in this build\n", test);
  return false;
}

// The modal checks are silent when they pass; a failure names the check.
bool report(const char* test, bool passed) {
  if (!passed) std::printf("%s: FAILED\n", test);
  return passed;
}

// The modal group of the solver library, in the order and with the short
// circuit of StructuralModalSolver::runUnitTests.
bool modalSolverTests() {
  using solver::StructuralModalSolver;
  registerRadiationSelfTest();
  if (!report("solver::DenseEigenModeSolver::runUnitTests", solver::DenseEigenModeSolver::runUnitTests()) ||
      !report("solver::SpectraEigenSmokeTest::run", solver::SpectraEigenSmokeTest::run()) ||
      !report("solver::SparseEigenModeSolver::runUnitTests", solver::SparseEigenModeSolver::runUnitTests()))
    return false;
  const StructuralModalSolver::UnitTest radiation = StructuralModalSolver::radiationUnitTest();
  if (radiation == nullptr) return notAvailable("motor_nvh::runCylindricalRadiationUnitTests");
  return report("motor_nvh::runCylindricalRadiationUnitTests", radiation());
}
bool networkTests() { return thermal_network::runThermalNetworkUnitTests(); }
bool femhTests() { return thermal_network::runThermalFEMHUnitTests(); }
bool conductionTests() { return thermal_network::runThermalConductionAnalyticUnitTests(); }

}  // namespace

namespace {

// Runs group in a directory of its own; a group that cannot have one fails
// rather than write where it was started.
bool inOwnDirectory(bool (*group)()) {
  const SelfTestDirectory directory;
  if (!directory.ready()) {
    std::printf("self test: %s\n", directory.failure().c_str());
    // The reason on standard error too: a failed self test never ends silent there.
    std::fprintf(stderr, "self test: %s\n", directory.failure().c_str());
    return false;
  }
  return group();
}

bool solverGroup() { return modalSolverTests() && networkTests() && femhTests() && conductionTests(); }
bool thermalNetworkGroup() { return networkTests() && femhTests() && conductionTests(); }
bool thermalFEMHGroup() { return femhTests() && conductionTests(); }

}  // namespace

bool runSolverSelfTestGroup() { return inOwnDirectory(&solverGroup); }

bool runThermalNetworkSelfTestGroup() { return inOwnDirectory(&thermalNetworkGroup); }

bool runThermalFEMHSelfTestGroup() { return inOwnDirectory(&thermalFEMHGroup); }

}  // namespace controller
