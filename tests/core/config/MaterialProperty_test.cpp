/*
 * Checks a material's default values, its coefficient products and its elasticity matrix, then the
 * construction of potential sources and of the set that owns them. Expected numbers come from hand
 * products or from the closed isotropic formulas. Each test builds its own objects, so the tests
 * share no state and need no order.
 */
#include "core/config/MaterialProperty.h"

#include <gtest/gtest.h>

#include "core/config/PotentialSource.h"

using fem::LinearProperty;
using fem::MaterialProperty;

TEST(MaterialProperty, ConstructorsAndCoefficientScaling) {
  const MaterialProperty plain;
  EXPECT_EQ(plain.id, 0);
  ASSERT_NE(plain.hCoefficient, nullptr);
  EXPECT_EQ(plain.hCoefficient->kind, 0);
  EXPECT_EQ(plain.hCoefficient->value, 0.0);
  EXPECT_EQ(plain.cCoefficient, nullptr);
  EXPECT_EQ(plain.surfaceProperty, 0);
  EXPECT_EQ(plain.propertyKind, 0);
  EXPECT_EQ(plain.density, 0.0);
  EXPECT_EQ(plain.youngsModulus, 0.0);
  EXPECT_EQ(plain.poissonRatio, 0.0);

  // Unequal entries, one of them negative, show that the components are scaled separately: 4 turns
  // (1, -2, 0.5) into (4, -8, 2).
  const double in[3] = {1.0, -2.0, 0.5};
  double out[3];
  MaterialProperty constant(3, 4.0);
  EXPECT_EQ(constant.id, 3);
  constant.setHmatCoeffAnisotropy(in, out);
  EXPECT_EQ(out[0], 4.0);
  EXPECT_EQ(out[1], -8.0);
  EXPECT_EQ(out[2], 2.0);

  auto table = std::make_unique<LinearProperty>();
  table->kind = 1;
  table->table = {2.0, 9.0};
  MaterialProperty tabulated(8, std::move(table));
  tabulated.cCoefficient = std::make_unique<LinearProperty>(0.5);
  tabulated.setHmatCoeffAnisotropy(in, out);
  EXPECT_EQ(out[1], -4.0);  // first table value
  // Reuses out, so the H product is overwritten; 0.5 * 1.0 shows that the C coefficient was used,
  // as the table would give 2.0.
  tabulated.setCmatCoeffAnisotropy(in, out);
  EXPECT_EQ(out[0], 0.5);
}

TEST(MaterialProperty, ElasticityMatrixAgainstClosedForms) {
  MaterialProperty unit;
  // The Poisson ratio stays 0, so lambda is 0 and the shear modulus 1/2: normal terms are 2 * 0.5
  // = 1, and exact comparison works.
  unit.youngsModulus = 1.0;
  double D[6][6];
  unit.getD(D);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(D[i][j], i == j ? (i < 3 ? 1.0 : 0.5) : 0.0);

  MaterialProperty steel;
  steel.youngsModulus = 210e9;
  steel.poissonRatio = 0.3;
  steel.getD(D);
  const double E = 210e9, nu = 0.3;
  const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
  const double shear = E / (2 * (1 + nu));
  // lambda is about 1.21e11 and shear 8.08e10, giving 2.83e11. Doubles of that size lie about 6e-5
  // apart, so 1e-3 allows only a few roundings.
  EXPECT_NEAR(D[0][0], lambda + 2 * shear, 1e-3);
  EXPECT_NEAR(D[1][2], lambda, 1e-3);
  EXPECT_NEAR(D[4][4], shear, 1e-3);
  EXPECT_EQ(D[0][3], 0.0);
}

TEST(PotentialSource, ConstructionAndOwnership) {
  const fem::PotentialSource surface(4);
  EXPECT_EQ(surface.id, 4);
  EXPECT_EQ(surface.sourceType, fem::PotentialSource::POTENTIAL_GIVEN_SURFACE);
  EXPECT_EQ(surface.potential, nullptr);
  EXPECT_EQ(surface.seriesId, 0);
  EXPECT_EQ(surface.timeId, 0);
  EXPECT_EQ(surface.unitType, 0);
  EXPECT_EQ(surface.propertyNumber, 0);
  EXPECT_EQ(surface.value, 0.0);
  EXPECT_EQ(surface.secondValue, 0.0);
  EXPECT_EQ(surface.no_values(), 0);
  EXPECT_EQ(surface.materialProperty, nullptr);

  fem::PotentialSourceSet set(3);
  EXPECT_EQ(set.no_sources(), 3);
  set.sources[0] = std::make_unique<fem::PotentialSource>(1, fem::PotentialSource::CONVECTION);
  auto given = std::make_unique<fem::PotentialGivenSurface>(2);
  given->potential = std::make_unique<fem::Potential>();
  given->potential->setVariables(fem::Variable::SCALAR_GIVEN, 0, 5.0);
  EXPECT_EQ(given->surfaceState, 0);
  // The move leaves given null, so the source must be read through the set from here on.
  set.sources[1] = std::move(given);
  EXPECT_EQ(set.sources[1]->sourceType, fem::PotentialSource::POTENTIAL_GIVEN_SURFACE);
  EXPECT_EQ(set.sources[2], nullptr);  // an empty slot is skipped when the set is destroyed
  EXPECT_EQ(fem::PotentialSourceSet(0).no_sources(), 0);
}
