/*
 * Turns the state of one iteration into a log line and a stop decision.
 */
#include "linalg/MatrixSolver.h"

#include <cstdio>

#include "core/io/Logs.h"

// A NaN error compares false with the tolerance, so in that case only the iteration limit returns
// true.
bool MatrixSolver::reportIteration(int it, double relativeError, double tolerance,
                                   int maxIterations) {
  char line[100];
  std::snprintf(line, sizeof line, "Iteration #%d, Relative error = %.6e\n", it + 1,
                relativeError);
  utility::Checker::printCheck("%s", line);
  // The printed count is 1-based, so echoes fall on it = 19, 39, 59.
  if ((it + 1) % 20 == 0) {
    std::fputs(line, stdout);
    utility::Outputter::printOutput("%s", line);
  }
  // The limit counts iterations done: MAX_ITERATIONS n stops after iteration n.
  if (tolerance > relativeError || it + 1 >= maxIterations) {
    std::fputs(line, stdout);
    utility::Outputter::printOutput("%s", line);
    utility::Outputter::printOutput("the number of iterations = %d\n", it + 1);
    return true;
  }
  return false;
}
