#pragma once
// The built-in self-test groups of the command line. Each test prints its own
// lines on standard output; a group runs its tests in order and stops at the
// first that fails. A test that is not part of this build says so and counts
// as failed, so a group never reports OK for tests it did not run. Each
// group works in a directory of its own (control/SelfTestDirectory.h) and
// writes nothing where it was started.
namespace controller {

// Hands the vibration chain's radiation check to the modal solver's group,
// which ends with it; the groups below do this themselves.
void registerRadiationSelfTest();

// Modal solver, thermal network, film-coefficient coupling, analytic conduction.
bool runSolverSelfTestGroup();
// The last three of the solver group.
bool runThermalNetworkSelfTestGroup();
// Film-coefficient coupling, then analytic conduction.
bool runThermalFEMHSelfTestGroup();

}  // namespace controller
