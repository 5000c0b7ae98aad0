#pragma once
// The time spectrum of the reduced nodal force vectors, and the harmonic grid,
// window and transform it shares with the circumferential force orders.
#include <complex>
#include <vector>

#include "post/NodalForceBlocks.h"

namespace config {
struct MOTOR_NVH_NODAL_FORCE;
}  // namespace config

namespace motor_nvh {

// Mean window weight over count samples (window 1: Hann; else rectangular);
// 1.0 when the weights sum to 0.
double fftCoherentGain(int count, int window);

// Harmonics k0 .. H of N time samples with their window and amplitude
// factors, as the settings ask.
class HarmonicGrid {
 public:
  HarmonicGrid(int sampleCount, const config::MOTOR_NVH_NODAL_FORCE& settings);

  int samples() const { return N; }
  int first() const { return k0; }
  int last() const { return H; }
  int count() const { return H >= k0 ? H - k0 + 1 : 0; }
  // A warning when FFT_MAX_HARMONIC asks for more harmonics than the
  // samples give (the grid stops at the last they give).
  void warnHarmonicsBeyondTheSamples(const config::MOTOR_NVH_NODAL_FORCE& settings) const;
  double frequency(int k, double baseFrequency) const;
  // X_k of a series of N samples already passed through prepared().
  std::complex<double> transform(const std::vector<std::complex<double>>& series, int k) const;
  // The series with its mean removed when the settings ask for it.
  std::vector<std::complex<double>> prepared(std::vector<std::complex<double>> series) const;

 private:
  int N;
  int H;
  int k0;
  bool removeDc;
  bool oneSided;
  double scale;
  double frequencyScale;
  double frequencyOffset;
  std::vector<double> weights;
  std::vector<std::complex<double>> twiddles;  // exp(-2 pi i j / N), j = 0 .. N-1
};

// Writes "motor_nvh_nodal_force_fft_reduced_vectors.csv" from the blocks
// (taken in any time order). False, with the reason reported, when the
// spectrum cannot be computed or written: the step that asked for it fails.
bool writeTimeFftReducedVectors(const std::vector<ReducedTimeBlock>& blocks);

}  // namespace motor_nvh
