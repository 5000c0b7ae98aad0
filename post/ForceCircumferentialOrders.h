#pragma once
// Circumferential orders of the nodal forces: per time harmonic, the radial
// and tangential force spectra gathered on a uniform angular grid (a sector
// repeated to the full circle when asked) and decomposed into orders.
#include <complex>
#include <cstdio>
#include <vector>

#include "post/NodalForceBlocks.h"

namespace motor_nvh {

// False, with the reason reported, when the orders cannot be computed or
// written: the step that asked for them fails.
bool writeForceCircumferentialOrders(const std::vector<NodeForceTimeBlock>& blocks);

// Rows of orders 0 .. maxOrder of one component and its summary row. With
// magnitudes the orders are those real values and `values` is not read.
void writeForceOrderComponent(FILE* orders, FILE* summary, double frequency, const char* component,
                              const std::vector<std::complex<double>>& values,
                              const std::vector<double>* magnitudes, int maxOrder, int numAngleSamples,
                              int numSourceNodes);

// The stage's files are the nodal link's (post/MotorNvhStepFiles.h), removed
// when that link starts with the stage on.

}  // namespace motor_nvh
