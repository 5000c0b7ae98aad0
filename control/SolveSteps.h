#pragma once
// The steps phase 4 dispatches to, one function each.
#include <vector>

#include "control/SolvePhase.h"
#include "core/io/StepFiles.h"

namespace fem {
class Mesh;
}

namespace config {
class Conditions;
}  // namespace config

namespace controller::solve_steps {

// A force link that fails or maps nothing ends the run (code 4).
void runToothForceMapping(fem::Mesh* mesh);
void runNodalForceMapping(fem::Mesh* mesh);
// True when modes were extracted; a failed modal solve ends the run (code 4).
bool runModalSolve();
// A response link that fails ends the run (code 4) with its reason.
void runFrequencyResponse(fem::Mesh* mesh);
void runOuterVelocity(fem::Mesh* mesh);
void runCircumferentialOrders();
void runRadiation();
// A system it cannot solve ends the run with the reason; an unknown nothing
// holds is named by its node and component in the mesh.
void runLinearSolve(fem::Mesh* mesh, int matrixType);

// The step (its switch) of a link of the chain.
const char* linkStep(VibrationLink link);
// The files a link of the chain reads and writes in the run of record, as
// the run's one table of step files gives them.
utility::StepFiles linkFiles(const config::Conditions& record, VibrationLink link);

// Before the first link of the chain runs: removes the files of every
// switched-on link, so a run that ends early leaves no earlier run's result
// of a later link. Switched-off links keep theirs: a chain may start at a
// later link on them.
void removeChainOutputs(const std::vector<VibrationLink>& chain);

}  // namespace controller::solve_steps
