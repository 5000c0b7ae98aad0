#pragma once
// The mode selection both eigen solvers apply to their converged eigenpairs:
// which eigenvalues become candidates, which candidates are dropped as rigid
// or outside the frequency window, and in which order the rest are taken.
#include <vector>

#include "linalg/EigenModeRecords.h"

namespace solver {

struct ModeCandidate {
  int index = 0;  // column of the eigenvector matrix
  double lambda = 0.0;
  double omega = 0.0;
  double frequencyHz = 0.0;
};

// Appends the candidate of eigenvalue `lambda` (column `index`) unless it is
// not finite (counted in result.droppedNonFinite) or negative beyond 1e-8;
// small negative values are taken as 0.
void addModeCandidate(int index, double lambda, std::vector<ModeCandidate>& candidates,
                      EigenModeResult& result);

// Sorts the candidates by lambda and returns those the settings keep, in
// ascending order. A mode exactly at the rigid-body threshold stays when
// keepAtThreshold is set (the dense solver) and is dropped otherwise.
std::vector<ModeCandidate> selectModeCandidates(std::vector<ModeCandidate> candidates,
                                                const EigenModeSolverSettings& settings,
                                                bool keepAtThreshold, EigenModeResult& result);

// The bound under which |lambda| is rounding noise: a multiple of machine
// epsilon times the largest K_ii / M_ii of the model. Diagonal ratios far
// above the median are penalty terms and do not count, nor do entries with
// M_ii <= 0 or non-finite values. 0 when no entry qualifies.
double rigidBodyLambdaTolerance(const std::vector<double>& stiffnessDiagonal,
                                const std::vector<double>& massDiagonal);

// f = omega / 2 pi, as a product with the double constant 1 / 2 pi.
constexpr double kInverseTwoPi = 1.0 / (2.0 * 3.14159265358979323846);

}  // namespace solver
