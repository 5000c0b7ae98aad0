#include "linalg/ResidualStagnation.h"

#include <algorithm>

namespace {
// The window: a tenth of the iterations done, at least this many.
constexpr int kMinimumWindow = 20;
}  // namespace

bool ResidualStagnation::note(int it, double relativeResidual) {
  if (!(relativeResidual < best)) return false;
  best = relativeResidual;
  bestIteration = it;
  return true;
}

bool ResidualStagnation::stalled(int it) const {
  if (bestIteration < 0) return false;
  const int done = it + 1;
  return it - bestIteration >= std::max(kMinimumWindow, (done + 9) / 10);
}
