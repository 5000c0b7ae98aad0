/*
 * Applies an element's matrix to its nodal values, integrating that matrix afresh on each call.
 * The overload without a builder makes one for a single call and delegates; the other does the
 * checks, and writes the result only once they have passed.
 */
#include "thermal_network/ElementMatrixProduct.h"

#include "assembly/VolumeElementMatrix.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/VolumeElement.h"
#include "thermal_network/ElementScalarGradient.h"

namespace thermal_network {

bool multiplyElementMatrix(fem::VolumeElement& element, const double* values, double* Kv) {
  matrix::VolumeElementMatrix builder;
  return multiplyElementMatrix(builder, element, values, Kv);
}

bool multiplyElementMatrix(matrix::VolumeElementMatrix& builder, fem::VolumeElement& element, const double* values,
                           double* Kv) {
  if (!evaluableVolumeElement(&element)) return false;
  const int n = element.elementType->no_nodes;
  double K[matrix::MAX_ELEMENT_MATRIX_VALUES];
  int count = 0;
  try {
    builder.calculateVolumeElementMatrix(&element, K, &count);
  } catch (const utility::RunRefusal&) {
    return false;  // no material or no volume: the assembly stopped on it already
  }
  // Packed storage keeps one triangle: 4 nodes need 10 values.
  if (count < n * (n + 1) / 2) return false;
  for (int l = 0; l < n; ++l) {
    double sum = 0.0;
    for (int m = 0; m < n; ++m) sum += K[matrix::packedIndex(l, m)] * values[m];
    // Kv must not overlap values, which later rows still read.
    Kv[l] = sum;
  }
  return true;
}

}  // namespace thermal_network
