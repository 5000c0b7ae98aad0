#pragma once
// Whether an element's geometry can be integrated: det J at every Gauss
// point of its type must be finite, non-zero and of one sign. An element
// whose det J is negative everywhere is merely numbered the other way round;
// integration takes |det J|, so it still works. A second-order element must
// besides turn the way its corners alone turn: mid-side nodes standing on
// other edges than the node order says (two opposite ones of a 10-node
// tetrahedron exchanged) can give det J of one sign everywhere, the sign
// opposite to its corners', and a shape that is no mirror image of the
// element the nodes describe.
#include <cmath>
#include <string>

#include "core/elements/ShapeGradientLanes.h"

namespace math {
class GaussIntegrator3D;
}

namespace fem {

class ElementType;
class VolumeElement;

// AGAINST_CORNERS: det J of one sign at every Gauss point, the sign
// opposite to that of the corners alone (a second-order element only).
enum class JacobianState { VALID, INVERTED, DEGENERATE, AGAINST_CORNERS };

struct JacobianCheck {
  JacobianState state = JacobianState::VALID;
  double minimum = 0.0;  // smallest and largest det J met
  double maximum = 0.0;
  // det J of the corners alone at their centre (AGAINST_CORNERS, and a
  // second-order element whose det J is zero or changes sign while its
  // corners alone give a usable value: its mid-side nodes are then the
  // likely cause).
  double corners = 0.0;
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
  // add() of count values in order. Where all are finite and not zero (a
  // sound mesh's every element) their least and greatest and their signs
  // are taken in one branch-free sweep: the same verdict.
  bool addAll(const double* detJ, int count) {
    bool usual = count > 0;
    double least = count > 0 ? detJ[0] : 0.0, greatest = least;
    bool anyPositive = false, anyNegative = false;
    for (int p = 0; p < count; ++p) {
      const double value = detJ[p];
      usual &= std::isfinite(value) & (value != 0.0);
      least = value < least ? value : least;
      greatest = value > greatest ? value : greatest;
      anyPositive |= value > 0.0;
      anyNegative |= value < 0.0;
    }
    if (!usual) {
      for (int p = 0; p < count; ++p)
        if (!add(detJ[p])) return false;
      return true;
    }
    if (points == 0 || least < check.minimum) check.minimum = least;
    if (points == 0 || greatest > check.maximum) check.maximum = greatest;
    points += count;
    positive |= anyPositive;
    negative |= anyNegative;
    return true;
  }
  // DEGENERATE too when no point was added.
  JacobianCheck verdict() const {
    return withCorners(0.0);
  }
  // The verdict of a second-order element whose corners alone give
  // `corners` at their centre: AGAINST_CORNERS where its usable det J has
  // the other sign. A corner value of zero or not finite tells nothing.
  JacobianCheck withCorners(double corners) const {
    JacobianCheck result = check;
    result.state = !usable || points == 0 || (positive && negative) ? JacobianState::DEGENERATE
                   : negative                                       ? JacobianState::INVERTED
                                                                    : JacobianState::VALID;
    const bool cornersTell = std::isfinite(corners) && corners != 0.0;
    if (result.state != JacobianState::DEGENERATE && cornersTell &&
        (corners > 0.0) != (result.state == JacobianState::VALID)) {
      result.state = JacobianState::AGAINST_CORNERS;
      result.corners = corners;
    }
    // Zero or changing sign where the corners alone make a sound element:
    // only the mid-side nodes can have bent it over.
    if (result.state == JacobianState::DEGENERATE && points > 0 && cornersTell && std::isfinite(check.minimum) &&
        std::isfinite(check.maximum))
      result.corners = corners;
    return result;
  }

 private:
  JacobianCheck check;
  int points = 0;
  bool positive = false;
  bool negative = false;
  bool usable = true;  // until a point fails
};

// checkJacobian over a mesh's volume elements in array order, as far as a
// verdict on the mesh needs it.
struct VolumeJacobianVerdicts {
  long elements = 0;        // how many were checked
  long firstUnusable = -1;  // the first DEGENERATE or AGAINST_CORNERS one
  JacobianCheck unusable;   // its check
  int inverted = 0;         // how many are INVERTED
  // The next element's check.
  void add(const JacobianCheck& check) {
    if (check.state == JacobianState::INVERTED) ++inverted;
    const bool usable = check.state != JacobianState::DEGENERATE && check.state != JacobianState::AGAINST_CORNERS;
    if (firstUnusable < 0 && !usable) {
      firstUnusable = elements;
      unusable = check;
    }
    ++elements;
  }
};

// det J at the Gauss points of the element's type (at its centre when the
// type has no rule), and for a second-order type that of its first-order
// partner on the corners. An element without a volume type or with a
// missing node is DEGENERATE.
JacobianCheck checkJacobian(const VolumeElement& element);

// checkJacobian over the elements of a pass: the rule's local gradients in
// lanes are taken once per type met, not looked up again for every element.
// A rule is not replaced within a pass.
class JacobianChecker {
 public:
  JacobianCheck operator()(const VolumeElement& element);

 private:
  const ElementType* type_ = nullptr;
  const math::GaussIntegrator3D* rule_ = nullptr;  // null: the type's centre
  ShapeGradientLanes lanes_{nullptr, nullptr, nullptr, nullptr, 0};
};

// The refusal text for a DEGENERATE or AGAINST_CORNERS element, naming it
// and the det J range (and the corners' det J).
std::string degenerateElementMessage(const VolumeElement& element, const JacobianCheck& check);
std::string degenerateElementMessage(int elementId, const JacobianCheck& check);

}  // namespace fem
