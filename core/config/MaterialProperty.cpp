/*
 * Scales gradient vectors by a property's coefficients, builds its elasticity matrix and defines
 * the shared property counts.
 */
#include "core/config/MaterialProperty.h"

namespace fem {

int MaterialProperty::no_volumeProperties = 0;
int MaterialProperty::no_surfaceProperties = 0;

void MaterialProperty::setHmatCoeffAnisotropy(const double* in, double* out) const {
  // Without a coefficient object the factor is 0, so the output is all zeros.
  const double h = hCoefficient ? hCoefficient->coefficient() : 0.0;
  for (int i = 0; i < 3; ++i) out[i] = in[i] * h;
}

void MaterialProperty::setCmatCoeffAnisotropy(const double* in, double* out) const {
  const double c = cCoefficient ? cCoefficient->coefficient() : 0.0;
  for (int i = 0; i < 3; ++i) out[i] = in[i] * c;
}

void MaterialProperty::getD(double D[6][6]) const {
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) D[i][j] = 0.0;
  const double nu = poissonRatio;
  // nu must stay below 0.5, where the denominator reaches zero. With E = 1 and nu = 0.25, c is
  // 1.6, the normal diagonal 1.2, the coupling terms 0.4 and the shear terms 0.4, which equals E /
  // (2 (1 + nu)).
  const double c = youngsModulus / ((1.0 + nu) * (1.0 - 2.0 * nu));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i][j] = (i == j ? 1.0 - nu : nu) * c;
  for (int k = 3; k < 6; ++k) D[k][k] = 0.5 * (1.0 - 2.0 * nu) * c;
}

}  // namespace fem
