#include "linalg/EigenModeSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace solver {

void addModeCandidate(int index, double lambda, std::vector<ModeCandidate>& candidates,
                      EigenModeResult& result) {
  // A NaN would pass every window test and make the sort undefined.
  if (!std::isfinite(lambda)) {
    ++result.droppedNonFinite;
    return;
  }
  if (lambda < 0.0) {
    if (-lambda >= 1e-8) return;
    lambda = 0.0;
  }
  const double omega = std::sqrt(lambda);
  candidates.push_back({index, lambda, omega, omega * kInverseTwoPi});
}

std::vector<ModeCandidate> selectModeCandidates(std::vector<ModeCandidate> candidates,
                                                const EigenModeSolverSettings& settings,
                                                bool keepAtThreshold, EigenModeResult& result) {
  std::sort(candidates.begin(), candidates.end(),
            [](const ModeCandidate& a, const ModeCandidate& b) { return a.lambda < b.lambda; });
  const bool removeRigid = settings.removeRigidBodyModes != 0;
  const double threshold = settings.rigidBodyFrequencyThreshold;
  int roundingDropped = 0;
  std::vector<ModeCandidate> kept;
  for (const ModeCandidate& c : candidates) {
    if (removeRigid) {
      if (settings.rigidBodyLambdaTolerance > 0.0 && std::fabs(c.lambda) <= settings.rigidBodyLambdaTolerance &&
          roundingDropped < settings.maxRoundingRigidModes) {
        ++roundingDropped;
        result.roundingRigidFrequencies.push_back(c.frequencyHz);
        continue;
      }
      if (keepAtThreshold ? c.frequencyHz < threshold : c.frequencyHz <= threshold) continue;
    }
    if (settings.minFrequency > 0.0 && c.frequencyHz < settings.minFrequency) continue;
    if (settings.maxFrequency > 0.0 && c.frequencyHz > settings.maxFrequency) continue;
    kept.push_back(c);
  }
  return kept;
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
