#pragma once
// The mode selection both eigen solvers apply to their converged eigenpairs:
// which eigenvalues become candidates, which candidates are dropped as rigid
// or outside the frequency window, and in which order the rest are taken.
#include <functional>
#include <string>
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
// not finite (counted in result.droppedNonFinite) or negative beyond both
// 1e-8 and the settings' rounding bound (counted in result.droppedNegative);
// negative values within them are taken as 0.
void addModeCandidate(int index, double lambda, const EigenModeSolverSettings& settings,
                      std::vector<ModeCandidate>& candidates, EigenModeResult& result);

// Whether the shape of a candidate is a rigid motion of the model.
using RigidMotionTest = std::function<bool(const ModeCandidate&)>;

// Sorts the candidates by lambda and returns those the settings keep, in
// ascending order. With rigid-body removal on, a candidate is dropped as
// rigid when its shape is a rigid motion and it lies near zero: below the
// rigid-body threshold (exactly at it too unless keepAtThreshold, which the
// dense solver sets) or within the rounding bound. Without a test no
// candidate is rigid. Drops are counted in `result`.
std::vector<ModeCandidate> selectModeCandidates(std::vector<ModeCandidate> candidates,
                                                const EigenModeSolverSettings& settings,
                                                bool keepAtThreshold, EigenModeResult& result,
                                                const RigidMotionTest& isRigidMotion = RigidMotionTest());

// The bound under which |lambda| is rounding noise: a multiple of machine
// epsilon times the largest K_ii / M_ii of the model. Diagonal ratios far
// above the median are penalty terms and do not count, nor do entries with
// M_ii <= 0 or non-finite values. 0 when no entry qualifies.
double rigidBodyLambdaTolerance(const std::vector<double>& stiffnessDiagonal,
                                const std::vector<double>& massDiagonal);

// The failure text of a mass matrix whose pivot or diagonal at the 1-based
// equation is not positive.
std::string massNotPositiveDefinite(int equation);

// f = omega / 2 pi, as a product with the double constant 1 / 2 pi.
constexpr double kInverseTwoPi = 1.0 / (2.0 * 3.14159265358979323846);

}  // namespace solver
