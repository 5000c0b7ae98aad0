#pragma once
// Nodal shape functions and their local gradients for the volume element
// families, in the internal node order of the element types. Every routine
// writes all n entries of its output: N[i], or dN[i] = (dN_i/dxi, dN_i/deta,
// dN_i/dzeta). Pyramids take the apex as node 1; at zeta == 1 exactly they do
// not divide by 1 - zeta (shape functions give the apex 1, gradients are
// evaluated with u = v = 0).
namespace fem {

class NodalShapeFunctionsOfVolumeElements {
 public:
  static void nodal_shape_functions_of_LH(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_QH(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_QH2(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_LP(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_QP(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_L_Tetra(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_Q_Tetra(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_L_Pyramid(double xi, double eta, double zeta, double* N);
  static void nodal_shape_functions_of_Q_Pyramid(double xi, double eta, double zeta, double* N);
};

class LocalGradientsNodalShapeFunctionsOfVolumeElements {
 public:
  static void local_gradients_of_LH(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_QH(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_QH2(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_LP(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_QP(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_L_Tetra(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_Q_Tetra(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_L_Pyramid(double xi, double eta, double zeta, double (*dN)[3]);
  static void local_gradients_of_Q_Pyramid(double xi, double eta, double zeta, double (*dN)[3]);
};

}  // namespace fem
