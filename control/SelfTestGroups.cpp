#include "control/SelfTestGroups.h"

#include <cstdio>

namespace controller {

namespace {

bool notAvailable(const char* test) {
  std::printf("%s: not available in this build\n", test);
  return false;
}

bool modalSolverTests() { return notAvailable("solver::StructuralModalSolver::runUnitTests"); }
bool networkTests() { return notAvailable("thermal_network::runThermalNetworkUnitTests"); }
bool femhTests() { return notAvailable("thermal_network::runThermalFEMHUnitTests"); }
bool conductionTests() {
  return notAvailable("thermal_network::runThermalConductionAnalyticUnitTests");
}

}  // namespace

bool runSolverSelfTestGroup() {
  return modalSolverTests() && networkTests() && femhTests() && conductionTests();
}

bool runThermalNetworkSelfTestGroup() { return networkTests() && femhTests() && conductionTests(); }

bool runThermalFEMHSelfTestGroup() { return femhTests() && conductionTests(); }

}  // namespace controller
