/*
 * Caches an element type's shape-function gradients at a fixed list of points and serves them back
 * point by point. tabulateLocalGradients fills the table; localGradientsAt reads it and falls back
 * to the gradient routine when the point does not match. The table is replaced without locking, so
 * fill it before other threads read it.
 */
#include "core/elements/ElementType.h"

#include <algorithm>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"

namespace fem {

void ElementType::initializeElementType() {
  VolumeElementType::initializeElementType();
  SurfaceElementType::initializeElementType();
}

void ElementType::tabulateLocalGradients(int count, const double* xi, const double* eta,
                                         const double* zeta) {
  gradientTable.reset();
  tabulatedPoints = 0;
  // The limit of 27 is the row count of dN below. Returning here leaves tabulatedPoints at 0, so
  // lookups compute directly.
  if (localGradients == nullptr || count <= 0 || no_nodes <= 0 || no_nodes > 27) return;
  // Three coordinates plus three gradients per node: 33 doubles for 10 nodes.
  const std::size_t stride = 3 + 3 * static_cast<std::size_t>(no_nodes);
  gradientTable = std::make_unique<double[]>(stride * static_cast<std::size_t>(count));
  double dN[27][3];
  for (int p = 0; p < count; ++p) {
    double* entry = gradientTable.get() + stride * static_cast<std::size_t>(p);
    entry[0] = xi[p];
    entry[1] = eta[p];
    entry[2] = zeta[p];
    localGradients(xi[p], eta[p], zeta[p], dN);
    std::copy(&dN[0][0], &dN[0][0] + 3 * no_nodes, entry + 3);
  }
  tabulatedPoints = count;
}

void ElementType::localGradientsAt(double xi, double eta, double zeta, int& hint,
                                   double (*dN)[3]) const {
  if (tabulatedPoints > 0) {
    if (hint < 0 || hint >= tabulatedPoints) hint = 0;
    const std::size_t stride = 3 + 3 * static_cast<std::size_t>(no_nodes);
    const double* entry = gradientTable.get() + stride * static_cast<std::size_t>(hint);
    // Exact equality ensures that the stored numbers are those of this very point; a near match
    // would not. A miss leaves the hint in place.
    if (entry[0] == xi && entry[1] == eta && entry[2] == zeta) {
      std::copy(entry + 3, entry + stride, &dN[0][0]);
      // Wraps to 0 after the last point, ready for the next element.
      hint = hint + 1 < tabulatedPoints ? hint + 1 : 0;
      return;
    }
  }
  localGradients(xi, eta, zeta, dN);
}

}  // namespace fem
