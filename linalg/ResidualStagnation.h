#pragma once
// The lowest true relative residual ||b - A x|| / ||b|| an iteration has
// reached, and whether it has stopped falling: no new lowest value over the
// last tenth of the iterations done, and over at least the last 20. Rounding
// sets a floor below which the true residual of a system cannot fall however
// long the iteration runs; this tells the floor from slow progress.
#include <limits>

class ResidualStagnation {
 public:
  // Notes the true residual of iteration `it` (0-based); true when it is a
  // new lowest value.
  bool note(int it, double relativeResidual);
  // True when no new lowest value came over the window that ends at `it`.
  bool stalled(int it) const;
  double lowest() const { return best; }

 private:
  double best = std::numeric_limits<double>::infinity();
  int bestIteration = -1;
};
