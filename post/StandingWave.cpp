#include "post/StandingWave.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>

#include "core/config/Conditions.h"
#include "core/io/TextLines.h"
#include "linalg/CircleAngle.h"
#include "post/ChainTables.h"
#include "post/ModalFrequencyResponse.h"
#include "post/MotorNvhCsv.h"

namespace motor_nvh {

namespace {

// The modes of a degenerate pair are resolved only to about the square
// root of the rounding unit.
const double kRoundingTie = 1e-8;
// Two modes whose eigenvalues lie this close are one degenerate pair of a
// symmetric structure, split by the solve alone (its residual TOLERANCE is
// 1e-10 by default); a structure's own asymmetry (a slot, a key) splits
// its pairs by far more, and the halves it tilts are a real travelling wave.
const double kDegenerateSplit = 1e-6;

}  // namespace

void StandingWaveTie::addPairIfDegenerate(double lambda1, double zeta1, double lambda2, double zeta2) {
  const double larger = std::max(std::fabs(lambda1), std::fabs(lambda2));
  if (!(larger > 0.0) || std::fabs(lambda1 - lambda2) > kDegenerateSplit * larger) return;
  pairs.push_back({{lambda1, lambda2}, {zeta1, zeta2}});
}

double StandingWaveTie::at(double frequencyHz) const {
  const double omega = math::kTwoPi * frequencyHz;
  double tilt = 0.0;
  for (const Pair& p : pairs) {
    // The dynamic stiffness of each mode per unit modal mass.
    std::complex<double> d[2];
    for (int i = 0; i < 2; ++i)
      d[i] = {p.lambda[i] - omega * omega, 2.0 * p.zeta[i] * std::sqrt(std::max(p.lambda[i], 0.0)) * omega};
    const double smaller = std::min(std::abs(d[0]), std::abs(d[1]));
    // An undamped mode at its resonance responds not at all: no tilt.
    if (smaller > 0.0) tilt = std::max(tilt, std::abs(d[0] - d[1]) / smaller);
  }
  return kRoundingTie + tilt;
}

StandingWaveTie StandingWaveTie::ofResponseModes() {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = conditions.motor_nvh_input.motor_nvh_frequency_response;
  StandingWaveTie tie;
  // Only a mode table judges the tie: any other file, or none, leaves it
  // at rounding.
  std::error_code error;
  if (!std::filesystem::is_regular_file(s.MODAL_FREQUENCY_FILE, error)) return tie;
  std::string header;
  if (!io::TextLines(s.MODAL_FREQUENCY_FILE).next(header) || !isHeaderOf(kModeTable, header)) return tie;
  std::vector<std::pair<double, double>> modes;  // lambda, zeta
  readTable(kModeTableKey, s.MODAL_FREQUENCY_FILE, {"mode_id", "lambda", "omega_rad_s"}, [&](const CsvRow& cells) {
    if (cells.integer(0) <= 0) return;
    modes.emplace_back(cells.real(1), modalDampingRatio(s, cells.real(2)));
  });
  std::sort(modes.begin(), modes.end());
  for (size_t i = 1; i < modes.size(); ++i)
    tie.addPairIfDegenerate(modes[i - 1].first, modes[i - 1].second, modes[i].first, modes[i].second);
  return tie;
}

bool halvesOfAStandingWave(int a, double amplitudeA, int b, double amplitudeB, double tie) {
  return a != 0 && a == -b &&
         std::fabs(amplitudeA - amplitudeB) <= tie * std::max(std::fabs(amplitudeA), std::fabs(amplitudeB));
}

}  // namespace motor_nvh
