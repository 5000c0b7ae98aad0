#include "linalg/EigenModeSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "linalg/EquationNames.h"

namespace solver {

void addModeCandidate(int index, double lambda, const EigenModeSolverSettings& settings,
                      std::vector<ModeCandidate>& candidates, EigenModeResult& result) {
  // A NaN would pass every window test and make the sort undefined.
  if (!std::isfinite(lambda)) {
    ++result.droppedNonFinite;
    return;
  }
  const double computed = lambda;
  if (lambda < 0.0) {
    // A rigid motion comes out within rounding on either side of zero.
    if (-lambda >= 1e-8 && -lambda > settings.rigidBodyLambdaTolerance) {
      ++result.droppedNegative;
      return;
    }
    lambda = 0.0;
  }
  const double omega = std::sqrt(lambda);
  candidates.push_back({index, lambda, omega, omega * kInverseTwoPi, computed});
}

std::vector<ModeCandidate> selectModeCandidates(std::vector<ModeCandidate> candidates,
                                                const EigenModeSolverSettings& settings, EigenModeResult& result) {
  std::sort(candidates.begin(), candidates.end(),
            [](const ModeCandidate& a, const ModeCandidate& b) { return a.lambda < b.lambda; });
  std::vector<ModeCandidate> kept;
  for (const ModeCandidate& c : candidates) {
    if (settings.minFrequency > 0.0 && c.frequencyHz < settings.minFrequency) {
      ++result.droppedBelowMinimum;
      continue;
    }
    if (settings.maxFrequency > 0.0 && c.frequencyHz > settings.maxFrequency) {
      ++result.droppedAboveMaximum;
      continue;
    }
    kept.push_back(c);
  }
  return kept;
}

double relativeResidual(const Eigen::VectorXd& kx, const Eigen::VectorXd& mx, double lambda, double floor,
                        const std::vector<char>& penaltyRow) {
  double left = 0.0, kk = 0.0, mm = 0.0;
  for (Eigen::Index i = 0; i < kx.size(); ++i) {
    if (static_cast<size_t>(i) < penaltyRow.size() && penaltyRow[static_cast<size_t>(i)]) continue;
    const double r = kx[i] - lambda * mx[i];
    left += r * r;
    kk += kx[i] * kx[i];
    mm += mx[i] * mx[i];
  }
  left = std::sqrt(left);
  // At least the 1e-8 that addModeCandidate takes as zero.
  const double scale = std::sqrt(kk) + std::max({std::fabs(lambda), floor, 1e-8}) * std::sqrt(mm);
  if (!std::isfinite(left) || !std::isfinite(scale)) return std::numeric_limits<double>::quiet_NaN();
  if (left == 0.0) return 0.0;  // an exact pair, a null vector at lambda = 0 too
  if (!(scale > 0.0)) return 1.0;
  return left / scale;
}

std::vector<char> penaltyRows(const std::vector<double>& stiffnessDiagonal) {
  std::vector<char> penalty(stiffnessDiagonal.size(), 0);
  std::vector<double> positive;
  for (double d : stiffnessDiagonal)
    if (d > 0.0 && std::isfinite(d)) positive.push_back(d);
  if (positive.empty()) return penalty;
  // The lower median: on a small model half the rows may be penalty rows.
  const size_t middle = (positive.size() - 1) / 2;
  std::nth_element(positive.begin(), positive.begin() + static_cast<std::ptrdiff_t>(middle), positive.end());
  const double median = positive[middle];
  for (size_t i = 0; i < stiffnessDiagonal.size(); ++i) penalty[i] = stiffnessDiagonal[i] > 1e6 * median;
  return penalty;
}

void acceptMode(EigenMode mode, EigenModeResult& result) {
  // A NaN residual (non-finite matrix entries) cannot be judged: kept.
  if (mode.residual > kResidualBound) {
    result.unconverged.push_back({mode.frequencyHz, mode.residual});
    return;
  }
  mode.modeId = static_cast<int>(result.modes.size()) + 1;
  result.modes.push_back(std::move(mode));
  result.modeCount = static_cast<int>(result.modes.size());
}

std::string massNotPositiveDefinite(int equation, const std::function<std::string(int equation)>& describe) {
  return "the mass matrix is not positive definite at " +
         matrix::equationName(equation, describe ? describe(equation) : std::string());
}

double rigidBodyLambdaTolerance(const std::vector<double>& stiffnessDiagonal,
                                const std::vector<double>& massDiagonal) {
  std::vector<double> ratios;
  const size_t n = std::min(stiffnessDiagonal.size(), massDiagonal.size());
  for (size_t i = 0; i < n; ++i) {
    const double k = stiffnessDiagonal[i], m = massDiagonal[i];
    if (!(m > 0.0) || !(k > 0.0) || !std::isfinite(k) || !std::isfinite(m)) continue;
    const double r = k / m;
    if (std::isfinite(r)) ratios.push_back(r);
  }
  if (ratios.empty()) return 0.0;
  std::vector<double> sorted = ratios;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  // Penalties (1e15 against element stiffnesses of 1e6..1e11) stand many
  // orders above the median; element stiffness ratios stay within a few.
  double scale = 0.0;
  for (double r : ratios)
    if (r <= 1e6 * median) scale = std::max(scale, r);
  // The eigenvalues of rigid motions come out at a few epsilon times the
  // largest eigenvalue; the factor leaves room for the conditioning of the
  // factorisations while staying far below any elastic mode.
  return 1e4 * std::numeric_limits<double>::epsilon() * scale;
}

}  // namespace solver
