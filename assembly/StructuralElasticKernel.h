#pragma once
// Element quantities of linear elasticity: the stiffness and the
// centrifugal (or constant body force) load of one volume element, and the
// plane-stress or plane-strain stiffness of one plane surface element.
// Degrees of freedom are node-major: row 3i + k for node i, component k.
#include <vector>

#include "core/elements/ShapeFunctions.h"

namespace fem {
class Element;
class MaterialProperty;
class SurfaceElement;
class VolumeElement;
}  // namespace fem

namespace matrix {

// Values of the packed lower triangle of the largest element (27 nodes).
constexpr int MAX_STIFFNESS_VALUES = 81 * 82 / 2;

class StructuralElasticKernel {
 public:
  StructuralElasticKernel();

  // Packed lower triangle of sum B^T D B |det J| w into Ke (at least
  // MAX_STIFFNESS_VALUES doubles); count = 3n(3n+1)/2. An element without
  // material gets a zero matrix and a message. An element whose det J is
  // zero or not finite at a Gauss point ends the run (mesh error code).
  void computeKe(fem::VolumeElement* element, double* Ke, int* count);
  // 3n values: sum N_j rho |Omega|^2 r_perp |det J| w, r_perp the distance
  // vector from the rotation axis through axis_point along omega.
  void computeCentrifugalRhs(fem::VolumeElement* element, double* f, const double* omega,
                             const double* axis_point);
  // 3n values of a constant body force b (force per volume).
  void computeBodyForceRhs(fem::VolumeElement* element, double* f, const double* b);

  // Elements met so far with a negative det J (mirrored node order); they
  // are integrated with |det J| like every other element.
  int invertedElements = 0;

 private:
  // Gradients and |det J| w at point p of the element's rule; false when the
  // element cannot be integrated (no rule, missing nodes).
  bool evaluate(fem::VolumeElement* element, int p, double& dV);

  fem::ShapeFunctions shapeFunctions;
  double gradients[fem::ShapeFunctions::MAX_NODES][3];
  double N[fem::ShapeFunctions::MAX_NODES];
  const fem::VolumeElement* lastInverted = nullptr;
};

// Shape values and local gradients (d/dxi, d/deta) of a plane element by its
// node count: 3 linear and 6 quadratic triangle, 4 bilinear, 8 serendipity
// and 9 Lagrange quadrilateral. Any other count gives zeros and false.
bool planeShapeFunctions(int n, double xi, double eta, double* N, double (*dN)[2]);

// The plane Jacobian at a point from the local gradients dN of the element's
// n nodes, from x and y alone (a plane model lies in the x-y plane):
// J = {x_xi, x_eta, y_xi, y_eta}; returns det J.
double planeJacobian(const fem::Element& element, int n, const double (*dN)[2], double J[4]);

// The 3x3 plane elasticity matrix (exx, eyy, gxy) of the run's plane-stress
// switch; zeros without a material or with E exactly 0.
void planeElasticity(const fem::MaterialProperty* material, double D[3][3]);

// Plane stiffness of one plane element: 9n^2 values, row-major 3n x 3n, the
// z rows and columns zero. False (Ke untouched) for an element that is not a
// plane element.
bool computeSurface2DKe(fem::SurfaceElement* element, std::vector<double>& Ke);

// Centrifugal load of one plane element, 3n values (z stays 0 in a plane
// model only through its given z): sum N_i rho |Omega|^2 t |det| w r_perp.
// False (f empty) when the element is not a plane element, has no material,
// its density is 0 or Omega is zero.
bool computePlaneCentrifugalRhs(const fem::SurfaceElement& element, const double* omega, const double* axis_point,
                                std::vector<double>& f);

}  // namespace matrix
