#pragma once
// The last link of the motor vibration chain: the sound power a cylinder of
// the machine's outer radius and axial length radiates for each
// circumferential velocity order, summed per frequency, in decibels with an
// A-weighting and the strongest frequencies listed. An index for comparing
// designs, not a prediction of absolute sound power.
#include <map>
#include <vector>

#include "post/StandingWave.h"

namespace motor_nvh {

struct OrderSpectrum {
  double frequency_hz = 0.0;
  int order = 0;
  double value_real = 0.0;
  double value_imag = 0.0;
  double value_abs = 0.0;
};

struct OrderContribution {
  double frequency_hz = 0.0;
  int order = 0;
  double kR = 0.0;
  double sigma = 0.0;
  double velocity_order_abs = 0.0;
  double power_index = 0.0;
  double power_index_db = 0.0;
};

struct FrequencySummary {
  double frequency_hz = 0.0;
  double total_index = 0.0;
  double total_index_db = 0.0;
  double relative_to_max_db = 0.0;
  double a_weighting_db = 0.0;
  double a_weighted_db = 0.0;
  int dominant_order = 0;
  double dominant_order_index = 0.0;
  double dominant_order_db = 0.0;
};

using SpectrumTable = std::map<double, std::vector<OrderSpectrum>>;

// Radiation efficiency of circumferential order n at kR: min(kR^2, 1) for
// order 0, min((kR / (|n| + kR))^(2|n|), 1) otherwise; a wave of order -n is
// the same wave travelling the other way round.
double radiationEfficiency(int order, double kR);

// A-weighting in dB (0 for f <= 0).
double aWeightingDb(double frequency);

// The model over the whole table; false, appending nothing, when R, L, rho
// or c is not positive, or when the table is empty. `tie` judges whether
// orders n and -n of one frequency are the halves of a standing wave.
bool computeRadiation(const SpectrumTable& table, double R, double L, double rho, double c, double wRef,
                      int useAWeighting, int rms, std::vector<FrequencySummary>& summaries,
                      std::vector<OrderContribution>& contributions,
                      const StandingWaveTie& tie = StandingWaveTie());

// True when switched off or when all outputs were written. A failure names
// its reason on the check log and standard error.
bool runConfiguredCylindricalRadiation();

// The self test of the solver group: the worked example's absolute power
// and level, and the quadrupling of power with twice the amplitude.
bool runCylindricalRadiationUnitTests();

extern const char* const kRadiationFiles[4];

}  // namespace motor_nvh
