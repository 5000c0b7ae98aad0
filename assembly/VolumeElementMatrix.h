#pragma once
// The conduction (thermal) or permittivity (electrostatic) matrix of one
// volume element, integrated over the element's Gauss rule and returned as a
// packed lower triangle: entry (i, j), j <= i, at position i (i + 1) / 2 + j.
#include "core/elements/ShapeFunctions.h"

namespace fem {
class VolumeElement;
}

namespace matrix {

// Values of the largest packed element matrix (27 nodes).
constexpr int MAX_ELEMENT_MATRIX_VALUES = 378;

inline int packedIndex(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

class VolumeElementMatrix {
 public:
  VolumeElementMatrix();
  // Fills values with n (n + 1) / 2 entries, sets count to that number and
  // stores the element's volume on it. In thermal runs every row is made to
  // sum to zero. Throws the plain integer 0 (after a message on standard
  // error) when the element has no material or no volume.
  void calculateVolumeElementMatrix(fem::VolumeElement* element, double* values, int* count);

 private:
  // dN_i/dx_c of the two points of a pair: gradients[lane][c][i].
  double gradients[2][3][fem::ShapeFunctions::MAX_NODES];
};

}  // namespace matrix
