#pragma once
// Whether a volume element's geometry can be integrated: det J at every
// Gauss point of its type must be finite, non-zero and of one sign. An
// element whose det J is negative everywhere is merely numbered the other way
// round; integration takes |det J|, so it still works.
#include <string>

namespace fem {

class VolumeElement;

enum class JacobianState { VALID, INVERTED, DEGENERATE };

struct JacobianCheck {
  JacobianState state = JacobianState::VALID;
  double minimum = 0.0;  // smallest and largest det J met
  double maximum = 0.0;
};

// det J at the Gauss points of the element's type (at its centre when the
// type has no rule). An element without a volume type or with a missing node
// is DEGENERATE.
JacobianCheck checkJacobian(const VolumeElement& element);

// The refusal text for a DEGENERATE element, naming it and the det J range.
std::string degenerateElementMessage(const VolumeElement& element, const JacobianCheck& check);

}  // namespace fem
