#pragma once
// Nodal shape functions and local gradients of the face families, chosen by
// the caller from the face's node count: 3 LT, 4 LQ, 6 QT, 8 QQ, 9 QQ2.
// dN[i] = (dN_i/dxi, dN_i/deta). Node order as in the surface element tables.
namespace fem {

class NodalShapeFunctionsOSurfaceElements {
 public:
  static void nodal_shape_functions_of_LQ(double xi, double eta, double* N);
  static void nodal_shape_functions_of_QQ(double xi, double eta, double* N);
  static void nodal_shape_functions_of_QQ2(double xi, double eta, double* N);
  static void nodal_shape_functions_of_LT(double xi, double eta, double* N);
  static void nodal_shape_functions_of_QT(double xi, double eta, double* N);
};

// Values and local gradients of the family of an n-node face (3, 4, 6, 8 or
// 9 nodes): the one choice by node count every face integral makes. False,
// with the first n (at most 9) entries zero, for any other count.
bool surfaceShapeFunctions(int n, double xi, double eta, double* N, double (*dN)[2]);

class LocalGradientsNodalShapeFunctionsOfSurfaceElements {
 public:
  static void local_gradients_of_LQ(double xi, double eta, double (*dN)[2]);
  static void local_gradients_of_QQ(double xi, double eta, double (*dN)[2]);
  static void local_gradients_of_QQ2(double xi, double eta, double (*dN)[2]);
  static void local_gradients_of_LT(double xi, double eta, double (*dN)[2]);
  static void local_gradients_of_QT(double xi, double eta, double (*dN)[2]);
};

}  // namespace fem
