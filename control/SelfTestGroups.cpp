#include "control/SelfTestGroups.h"

#include <cstdio>

#include "thermal_network/ThermalSelfTests.h"

namespace controller {

namespace {

bool notAvailable(const char* test) {
  std::printf("%s: not available in this build\n", test);
  return false;
}

bool modalSolverTests() { return notAvailable("solver::StructuralModalSolver::runUnitTests"); }
bool networkTests() { return thermal_network::runThermalNetworkUnitTests(); }
bool femhTests() { return thermal_network::runThermalFEMHUnitTests(); }
bool conductionTests() { return thermal_network::runThermalConductionAnalyticUnitTests(); }

}  // namespace

bool runSolverSelfTestGroup() {
  return modalSolverTests() && networkTests() && femhTests() && conductionTests();
}

bool runThermalNetworkSelfTestGroup() { return networkTests() && femhTests() && conductionTests(); }

bool runThermalFEMHSelfTestGroup() { return femhTests() && conductionTests(); }

}  // namespace controller
