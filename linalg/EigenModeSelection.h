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
  // The eigenvalue as the solver computed it, before a negative value within
  // rounding was taken as 0: the pair's residual is judged on it, since the
  // shape belongs to that value.
  double computed = 0.0;
};

// Appends the candidate of eigenvalue `lambda` (column `index`) unless it is
// not finite (counted in result.droppedNonFinite) or negative beyond both
// 1e-8 and the settings' rounding bound (counted in result.droppedNegative);
// negative values within them are taken as 0.
void addModeCandidate(int index, double lambda, const EigenModeSolverSettings& settings,
                      std::vector<ModeCandidate>& candidates, EigenModeResult& result);

// Sorts the candidates by lambda and returns those inside the frequency
// window of the settings, in ascending order. Rigid motions never reach
// this point: the solvers keep the free ones out of the eigenproblem.
std::vector<ModeCandidate> selectModeCandidates(std::vector<ModeCandidate> candidates,
                                                const EigenModeSolverSettings& settings, EigenModeResult& result);

// ||K x - lambda M x|| / (||K x|| + max(|lambda|, floor) ||M x||) over the
// rows that hold no penalty: what the pair leaves unbalanced, relative to
// the terms it balances, so that one bound means the same on every model
// and scale. A penalty row (a support, tie or spring of 1e15) balances its
// constraint force, P times a difference of order 1 / P, which rounding
// leaves at epsilon P, far above the element forces; the other rows carry
// the mode. `floor` is the rounding level of eigenvalues (the settings'
// rigidBodyLambdaTolerance): a rigid mode kept in balances rounding against
// rounding. `lambda` is the solver's own value, before a rounding-level
// negative one is taken as 0. 1 for a zero shape; NaN when the matrices
// hold non-finite entries (the pair cannot be judged).
double relativeResidual(const Eigen::VectorXd& kx, const Eigen::VectorXd& mx, double lambda, double floor,
                        const std::vector<char>& penaltyRow);

// The rows whose stiffness diagonal stands more than 1e6 above the median
// of the positive ones: penalty rows, never element rows, whose entries
// stay within a few decades.
std::vector<char> penaltyRows(const std::vector<double>& stiffnessDiagonal);

// A pair whose relative residual exceeds this is no mode of the model. A
// pair off by a relative d in lambda leaves a relative residual of about
// d / 2, so the bound keeps frequencies within about 1 %; rounding alone
// leaves eps lambda_max / lambda, which reaches 5e-3 on the lowest modes of
// free strips of length / height 1000 (every solver, and LAPACK's too).
constexpr double kResidualBound = 1e-2;

// Appends the mode with the next id, or records it as dropped (frequency
// and residual) when its residual exceeds the bound.
void acceptMode(EigenMode mode, EigenModeResult& result);

// The bound under which |lambda| is rounding noise: a multiple of machine
// epsilon times the largest K_ii / M_ii of the model. Diagonal ratios far
// above the median are penalty terms and do not count, nor do entries with
// M_ii <= 0 or non-finite values. 0 when no entry qualifies.
double rigidBodyLambdaTolerance(const std::vector<double>& stiffnessDiagonal,
                                const std::vector<double>& massDiagonal);

// The failure text of a mass matrix whose pivot or diagonal at the 1-based
// equation is not positive, naming the equation through `describe` (none:
// the number alone).
std::string massNotPositiveDefinite(int equation, const std::function<std::string(int equation)>& describe);

// f = omega / 2 pi, as a product with the double constant 1 / 2 pi.
constexpr double kInverseTwoPi = 1.0 / (2.0 * 3.14159265358979323846);

}  // namespace solver
