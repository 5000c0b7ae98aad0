#pragma once
// Gauss rules of the element types: products of Gauss-Legendre rules on
// quadrilaterals, hexahedra and prisms, a collapsed hexahedron rule on the
// pyramid, and tabulated rules on triangles and tetrahedra. A rule is built
// once per element type; consumers read `no_points` and the arrays directly.
#include <vector>

#include "core/elements/GaussTables.h"

namespace math {

class GaussIntegrator : public table::GaussTables {
 public:
  // Points per direction of the quadrilateral, hexahedron, prism and pyramid rules.
  static constexpr int no_gaussPointsOf1d = 3;
  // Selection keys into triGauss and tetraGauss. Tetrahedra use the 4-point
  // rule (degree 2): a single point leaves the 10-node tetrahedron's
  // conduction and stiffness matrices rank-deficient.
  static constexpr int no_gaussPointsOfTriangle = 7;
  static constexpr int no_gaussPointsOfTetra = 4;

  // Index of the first table entry whose key equals `count`; 0 when none does.
  static int triangleRuleIndex(int count);
  static int tetraRuleIndex(int count);

  GaussIntegrator() = default;
  GaussIntegrator(const GaussIntegrator&) = delete;
  GaussIntegrator& operator=(const GaussIntegrator&) = delete;
  virtual ~GaussIntegrator() = default;
};

// The no_gaussPointsOf1d-point Gauss-Legendre rule with its own copies.
class GaussIntegrator1D : public GaussIntegrator {
 public:
  GaussIntegrator1D();
  int no_points = 0;
  const double* points = nullptr;
  const double* weights = nullptr;

 private:
  std::vector<double> storage;
};

class GaussIntegrator2D : public GaussIntegrator {
 public:
  // A fixed underlying type, so that any int is a TYPE a caller can pass.
  enum TYPE : int { QUADRILATERAL = 0, TRIANGLE = 1 };
  // Any other TYPE leaves the rule without points.
  explicit GaussIntegrator2D(TYPE ruleType);
  void createQuadGaussIntegrator();
  void createTriangleGaussIntegrator();

  int no_points = 0;
  TYPE type;
  const double* xi = nullptr;
  const double* eta = nullptr;
  const double* weight = nullptr;

 private:
  std::vector<double> storage;  // product rules own their points; table rules share
};

class GaussIntegrator3D : public GaussIntegrator {
 public:
  enum TYPE : int { HEXAHEDRON = 0, PRISM = 1, TETRAHEDRON = 2, PYRAMID = 3 };
  // Any other TYPE leaves the rule without points.
  explicit GaussIntegrator3D(TYPE ruleType);
  void createHexaGaussIntegrator();
  void createPrismGaussIntegrator();
  void createTetraGaussIntegrator();
  void createPyramidGaussIntegrator();

  int no_points = 0;
  TYPE type;
  const double* xi = nullptr;
  const double* eta = nullptr;
  const double* zeta = nullptr;
  const double* weight = nullptr;

 private:
  // Writable views of the four point columns of an owned rule.
  struct Columns {
    double* xi;
    double* eta;
    double* zeta;
    double* weight;
  };
  // Gives the rule its own storage for count points, zeroed.
  Columns allocate(int count);
  std::vector<double> storage;
};

}  // namespace math
