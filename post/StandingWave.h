#pragma once
// The two halves of a standing wave: orders n and -n of equal amplitude,
// travelling apart. Their amplitudes differ by what the modal solve cannot
// resolve, which must not decide the dominant order: of the two, the
// positive order is named. The two modes of a degenerate pair of a ring
// come out split by rounding and in a basis the eigen solver picks; driven
// near their resonance, that split tilts the halves by the split over the
// pair's dynamic stiffness, which grows as the damping falls. The tie is as
// wide as that tilt, and never narrower than the rounding of the modes.
#include <string>
#include <vector>

namespace motor_nvh {

class StandingWaveTie {
 public:
  // Rounding alone: no mode pair is known.
  StandingWaveTie() = default;
  // The degenerate pairs of the mode table the frequency response of this
  // run's settings reads (MODAL_FREQUENCY_FILE), damped as it damps them;
  // rounding alone when that table is not there or is no mode table.
  static StandingWaveTie ofResponseModes();
  // Adds a pair of modes of eigenvalues lambda (omega^2) and damping ratios
  // zeta when they are one degenerate pair (their split within what the
  // modal solve resolves).
  void addPairIfDegenerate(double lambda1, double zeta1, double lambda2, double zeta2);
  // The relative width of the tie at a frequency.
  double at(double frequencyHz) const;

 private:
  struct Pair {
    double lambda[2];
    double zeta[2];
  };
  std::vector<Pair> pairs;
};

// True when orders a and b are n and -n (n != 0) with amplitudes equal
// within the relative width `tie`.
bool halvesOfAStandingWave(int a, double amplitudeA, int b, double amplitudeB, double tie);

}  // namespace motor_nvh
