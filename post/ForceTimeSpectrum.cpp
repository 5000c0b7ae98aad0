/*
 * Transforms force samples over time into harmonics and writes the spectrum of the reduced force
 * vectors. HarmonicGrid fixes the harmonic range, window weights, amplitude scale and turn table
 * once, so that later transforms only sum products. A series must go through prepared before
 * transform, which does not remove the mean itself. The writer sorts the blocks, settles the base
 * frequency, builds one series per degree of freedom and prints the nonzero results harmonic by
 * harmonic.
 */
#include "post/ChainTables.h"
#include "post/ForceTimeSpectrum.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"

namespace motor_nvh {

namespace {

const double kTwoPi = 6.283185307179586476925286766559;
const char* const kSpectrumFile = kNodalForceSpectrumFile;

// Zero at both ends and 1 in the middle: five samples weigh 0, 0.5, 1, 0.5, 0. The count must
// exceed 1, which both callers check, or the divisor would be 0.
double hannWeight(int i, int count) { return 0.5 - 0.5 * std::cos(kTwoPi * i / (count - 1)); }

}  // namespace

double fftCoherentGain(int count, int window) {
  if (count < 1) return 1.0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += window == 1 && count > 1 ? hannWeight(i, count) : 1.0;
  // Five Hann samples give 2 / 5 = 0.4. The fallback of 1.0 keeps the scale built from this gain
  // finite.
  return sum > 0.0 ? sum / count : 1.0;
}

HarmonicGrid::HarmonicGrid(int sampleCount, const config::MOTOR_NVH_NODAL_FORCE& settings)
    : N(sampleCount),
      removeDc(settings.FFT_REMOVE_DC != 0),
      oneSided(settings.FFT_ONE_SIDED != 0),
      frequencyScale(settings.FFT_FREQUENCY_SCALE),
      frequencyOffset(settings.FFT_FREQUENCY_OFFSET) {
  // Eight samples give harmonics up to 4 one-sided and up to 7 two-sided; the setting below can
  // only lower that limit.
  H = oneSided ? N / 2 : N - 1;
  // 0, the floor, keeps every harmonic the samples resolve.
  const int most = io::raisedToDeclaredFloor(
      io::settings::declaredKey("13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE", "FFT_MAX_HARMONIC"),
      settings.FFT_MAX_HARMONIC);
  if (most >= 1 && most < H) H = most;
  k0 = removeDc ? 1 : 0;
  const int window = settings.FFT_WINDOW;
  weights.assign(N > 0 ? N : 0, 1.0);
  if (window == 1 && N > 1)
    for (int n = 0; n < N; ++n) weights[n] = hannWeight(n, N);
  // Equals one over the sum of the weights when that sum is positive, so a constant series returns
  // its own value at harmonic 0 under either window.
  scale = N > 0 ? 1.0 / (N * fftCoherentGain(N, window)) : 0.0;
  twiddles.resize(weights.size());
  for (int j = 0; j < N; ++j) twiddles[j] = std::polar(1.0, -kTwoPi * j / N);
}

void HarmonicGrid::warnHarmonicsBeyondTheSamples(const config::MOTOR_NVH_NODAL_FORCE& settings) const {
  if (settings.FFT_MAX_HARMONIC <= H) return;
  utility::warn("13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FFT_MAX_HARMONIC is " +
                std::to_string(settings.FFT_MAX_HARMONIC) + ", above the last harmonic " + std::to_string(N) +
                " samples give (" + (oneSided ? "one-sided" : "two-sided") + "): " + std::to_string(H) + " is used");
}

double HarmonicGrid::frequency(int k, double baseFrequency) const {
  // The offset is added after scaling and shifts harmonic 0 as well: k = 3, base 50, scale 2 and
  // offset 10 give 310.
  return k * baseFrequency * frequencyScale + frequencyOffset;
}

std::vector<std::complex<double>> HarmonicGrid::prepared(std::vector<std::complex<double>> series) const {
  if (!removeDc || N < 1) return series;
  std::complex<double> mean = 0.0;
  // This is the plain mean, without window weights; dividing by N requires a series of exactly N
  // samples.
  for (const auto& value : series) mean += value;
  mean /= static_cast<double>(N);
  for (auto& value : series) value -= mean;
  return series;
}

std::complex<double> HarmonicGrid::transform(const std::vector<std::complex<double>>& series, int k) const {
  std::complex<double> sum = 0.0;
  for (int n = 0; n < N; ++n) {
    // n k as an integer, reduced by whole turns before it becomes an angle.
    const long long turn = (static_cast<long long>(n) * k) % N;
    sum += weights[n] * series[n] * twiddles[turn];
  }
  double factor = scale;
  // For real samples, doubling adds the mirrored negative harmonic, so a cosine keeps its
  // amplitude. Harmonic 0 and, for even N, harmonic N / 2 have no separate mirror: with N = 8 only
  // 1 to 3 are doubled.
  if (oneSided && k >= 1 && !(N % 2 == 0 && k == N / 2)) factor = 2.0 * scale;
  return factor * sum;
}

bool writeTimeFftReducedVectors(const std::vector<ReducedTimeBlock>& input) {
  const config::MOTOR_NVH_NODAL_FORCE& settings = conditions.motor_nvh_input.motor_nvh_nodal_force;
  std::vector<ReducedTimeBlock> blocks(input);
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const ReducedTimeBlock& a, const ReducedTimeBlock& b) { return a.time < b.time; });
  const int N = static_cast<int>(blocks.size());

  double stepSum = 0.0;
  int steps = 0;
  for (int n = 0; n + 1 < N; ++n) {
    const double dt = blocks[n + 1].time - blocks[n].time;
    // Repeated times add neither length nor count to the mean step: times 0, 0.1, 0.1, 0.3 give
    // 0.15.
    if (dt > 0.0) {
      stepSum += dt;
      ++steps;
    }
  }
  const double dt = steps > 0 ? stepSum / steps : 0.0;
  const bool explicitGrid = settings.FFT_FUNDAMENTAL_FREQUENCY > 0.0 && settings.FFT_SAMPLES_PER_PERIOD >= 1;
  // An explicit frequency grid makes the spectrum possible even when the times never advance.
  if (N < 2 || (dt <= 0.0 && !explicitGrid)) {
    utility::report("MOTOR_NVH_NODAL_FORCE_FFT: skipped because time grid is not valid.\n");
    return false;
  }
  if (explicitGrid && settings.FFT_SAMPLES_PER_PERIOD != N)
    utility::Checker::printCheck(
        "MOTOR_NVH_NODAL_FORCE_FFT: warning samples=%d differs from FFT_SAMPLES_PER_PERIOD=%d; using explicit "
        "fundamental frequency grid.\n",
        N, settings.FFT_SAMPLES_PER_PERIOD);
  // The period covers N steps, not N - 1, as the sample after the last would begin the next one:
  // 100 samples 1 ms apart give 10 Hz.
  const double baseFrequency = explicitGrid ? settings.FFT_FUNDAMENTAL_FREQUENCY : 1.0 / (N * dt);

  // The ordered union over all blocks; the series are stored in this order, and the counter i in
  // the output loop relies on it.
  std::set<int> dofs;
  for (const auto& block : blocks)
    for (const auto& entry : block.values) dofs.insert(entry.first);
  const HarmonicGrid grid(N, settings);
  grid.warnHarmonicsBeyondTheSamples(settings);
  std::vector<std::vector<std::complex<double>>> series;
  series.reserve(dofs.size());
  for (int dof : dofs) {
    std::vector<std::complex<double>> values(N, 0.0);
    for (int n = 0; n < N; ++n) {
      // A degree of freedom missing from a block counts as zero force at that time.
      const auto found = blocks[n].values.find(dof);
      if (found != blocks[n].values.end()) values[n] = found->second;
    }
    series.push_back(grid.prepared(std::move(values)));
  }

  CsvOutput out(kSpectrumFile);
  if (!out.isOpen()) {
    utility::report("MOTOR_NVH_NODAL_FORCE_FFT: cannot create %s\n", kSpectrumFile);
    return false;
  }
  std::fprintf(out.get(), "%s\n", kNodalForceSpectrumTable.header);
  int rows = 0;
  for (int k = grid.first(); k <= grid.last(); ++k) {
    const double f = grid.frequency(k, baseFrequency);
    int i = 0;
    for (int dof : dofs) {
      const std::complex<double> X = grid.transform(series[i++], k);
      // Exact zeros are left out, so a reader must take an absent row as 0. The first column
      // numbers the harmonics from 1, the third from 0.
      if (std::abs(X) > 0.0) {
        std::fprintf(out.get(), "%d,1,%d,%.15e,%d,%.15e,%.15e\n", k + 1, k, f, dof, X.real(), X.imag());
        ++rows;
      }
    }
  }
  if (!closeOutputs("MOTOR_NVH_NODAL_FORCE_FFT", {&out})) return false;
  utility::Checker::printCheck(
      "MOTOR_NVH_NODAL_FORCE_FFT: file = %s, samples=%d, "
      "base_frequency=% .8e, harmonics=%d, dofs=%d, records=%d\n",
      kSpectrumFile, N, baseFrequency, grid.count(), static_cast<int>(dofs.size()), rows);
  return true;
}

}  // namespace motor_nvh
