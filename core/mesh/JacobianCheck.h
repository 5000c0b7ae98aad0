#pragma once
// Whether an element's geometry can be integrated: det J at every Gauss
// point of its type must be finite, non-zero and of one sign. An element
// whose det J is negative everywhere is merely numbered the other way round;
// integration takes |det J|, so it still works.
#include <cmath>
#include <string>

namespace fem {

class VolumeElement;

enum class JacobianState { VALID, INVERTED, DEGENERATE };

struct JacobianCheck {
  JacobianState state = JacobianState::VALID;
  double minimum = 0.0;  // smallest and largest det J met
  double maximum = 0.0;
};

// The verdict over the det J of an element's points, taken one by one.
class JacobianRange {
 public:
  // False as soon as the element cannot be integrated (det J zero or not
  // finite); later points need not be added.
  bool add(double detJ) {
    if (points++ == 0 || detJ < check.minimum || std::isnan(detJ)) check.minimum = detJ;
    if (points == 1 || detJ > check.maximum || std::isnan(detJ)) check.maximum = detJ;
    if (!std::isfinite(detJ) || detJ == 0.0) return usable = false;
    (detJ > 0.0 ? positive : negative) = true;
    return true;
  }
  // DEGENERATE too when no point was added.
  JacobianCheck verdict() const {
    JacobianCheck result = check;
    result.state = !usable || points == 0 || (positive && negative) ? JacobianState::DEGENERATE
                   : negative                                       ? JacobianState::INVERTED
                                                                    : JacobianState::VALID;
    return result;
  }

 private:
  JacobianCheck check;
  int points = 0;
  bool positive = false;
  bool negative = false;
  bool usable = true;  // until a point fails
};

// det J at the Gauss points of the element's type (at its centre when the
// type has no rule). An element without a volume type or with a missing node
// is DEGENERATE.
JacobianCheck checkJacobian(const VolumeElement& element);

// The refusal text for a DEGENERATE element, naming it and the det J range.
std::string degenerateElementMessage(const VolumeElement& element, const JacobianCheck& check);
std::string degenerateElementMessage(int elementId, const JacobianCheck& check);

}  // namespace fem
