#pragma once
// What a solution leaves of the system the system build handed over: the
// residual b - A x of every row, summed. In a heat conduction system every
// row is a node's heat balance, so that sum is the heat the solve leaves
// unbalanced; its size beside the terms the rows sum tells round-off from an
// unconverged solve.
#include <string>
#include <vector>

namespace matrix {

struct SystemResidual {
  bool read = false;        // the system and its right-hand side were read and fit the solution
  std::string why;          // why not, when not
  double sum = 0.0;         // sum over the rows of b_i - sum_j a_ij x_j
  // The size round-off gives a sum of these rows' terms taken in double, as
  // heat reports take them: a unit of the last place of each row's terms,
  // |b_i| + sum_j |a_ij x_j|, the rows' errors adding as independent ones do
  // (the root of the sum of their squares). The sum above is taken in
  // extended precision and carries far less.
  double roundOff = 0.0;
  int largestRow = -1;      // 0-based row with the largest |b_i| + sum_j |a_ij x_j|
  double largestRowMagnitude = 0.0;
  double largestRowDiagonal = 0.0;  // a_ii of that row
};

// Reads "system_matrices" (else "matrix.mm") and "load_vector" (else
// "RHS.mm") from the working directory and takes the residual of x, which
// is numbered as those files are.
SystemResidual systemResidual(const std::vector<double>& x);

// Carries the solve of that system further from x: solves A d = b - A x by
// ICCG until its relative residual is below the tolerance (at most
// maxIterations) and adds d to x. False, x untouched and the reason in why,
// when the system cannot be read or the correction is not finite.
bool solveFurther(std::vector<double>& x, double tolerance, int maxIterations, std::string& why);

}  // namespace matrix
