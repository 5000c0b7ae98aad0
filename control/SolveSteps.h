#pragma once
// The steps phase 4 dispatches to, one function each. A step whose analysis
// is not part of this build logs that it is not available and does nothing.
namespace fem {
class Mesh;
}

namespace controller::solve_steps {

// A force link that fails or maps nothing ends the run (code 4).
void runToothForceMapping(fem::Mesh* mesh);
void runNodalForceMapping(fem::Mesh* mesh);
// True when modes were extracted; a failed modal solve ends the run (code 4).
bool runModalSolve();
void runFrequencyResponse(fem::Mesh* mesh);
void runOuterVelocity(fem::Mesh* mesh);
void runCircumferentialOrders();
void runRadiation();
void runLinearSolve(int matrixType);

}  // namespace controller::solve_steps
