#pragma once
// The conduction (thermal) or permittivity (electrostatic) matrix of one
// volume element, integrated over the element's Gauss rule and returned as a
// packed lower triangle: entry (i, j), j <= i, at position i (i + 1) / 2 + j.
#include <memory>

#include "core/elements/ShapeGradientLanes.h"

namespace math {
class GaussIntegrator3D;
}

namespace fem {
class VolumeElement;
}

namespace matrix {

// Values of the largest packed element matrix (27 nodes).
constexpr int MAX_ELEMENT_MATRIX_VALUES = 378;

inline int packedIndex(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

class LaneRule;

class VolumeElementMatrix {
 public:
  VolumeElementMatrix();
  ~VolumeElementMatrix();
  // Fills values with n (n + 1) / 2 entries, sets count to that number and
  // stores the element's volume on it. In thermal runs every row is made to
  // sum to zero. Throws the plain integer 0 (after a message on standard
  // error) when the element has no material or no volume.
  // With shapeValues (N_i at the rule's points, point after point, n values
  // each) integrals receives the integral of each N_i dV over the element,
  // summed point by point in the rule's order.
  void calculateVolumeElementMatrix(fem::VolumeElement* element, double* values, int* count,
                                    const double* shapeValues = nullptr, double* integrals = nullptr);

 private:
  // The local gradients in lanes of the last type and rule met: a pass
  // meets one or a few, and every element of a type takes the same.
  std::unique_ptr<LaneRule> lanes;

  // dN_i/dx_c of a group's points: gradients[i][c].lane[lane].
  fem::ShapeGradientLanes::Values gradients[fem::ShapeFunctions::MAX_NODES][3];
  // The same of two groups side by side, where the processor has 512-bit registers.
  fem::ShapeGradientLanes::TwoGroups twoGradients[fem::ShapeFunctions::MAX_NODES][3];
  // The entries as they are summed, four to a block; eight at a time start
  // on a cache line.
  alignas(fem::ShapeGradientLanes::TwoGroups) fem::ShapeGradientLanes::Values
      sums[(MAX_ELEMENT_MATRIX_VALUES + fem::ShapeGradientLanes::LANES - 1) / fem::ShapeGradientLanes::LANES];
};

}  // namespace matrix
