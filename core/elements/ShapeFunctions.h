#pragma once
// Jacobian of a volume element at a local point, its determinant, its
// transposed inverse and the global gradients of the shape functions. One
// work object serves every type (sized for 27 nodes); each evaluation
// overwrites its buffers. Nothing here allocates, checks or takes absolute
// values: a zero determinant gives non-finite gradients, a negative one is
// returned as it is, and the caller decides.
#include "core/elements/ElementType.h"

namespace fem {

class VolumeElement;

// step(i) for the nodes i = 0 .. n - 1 in order. N > 0 fixes n at N (the
// node counts of the common hexahedra): the loop is then laid out in full,
// the same steps in the same order without the loop's own instructions.
template <int N, class Step>
inline void forEachNode(int n, Step step) {
  if constexpr (N > 0) {
    _Pragma("GCC unroll 32") for (int i = 0; i < N; ++i) step(i);
  } else {
    for (int i = 0; i < n; ++i) step(i);
  }
}

class ShapeFunctions {
 public:
  static constexpr int MAX_NODES = 27;

  // Local gradients of the current element (row per node: d/dxi, d/deta, d/dzeta).
  double localGradientBuffer[MAX_NODES][3];
  // Transposed inverse Jacobian M of the current evaluation.
  double inverseJacobian[3][3];
  // Where the type's table of local gradients is looked up next (callers
  // walk the Gauss rule in order).
  int nextRulePoint = 0;

  // Element given by its type and the (x, y, z) of its nodes in the type's
  // node order. Writes dNdx[i] = (dN_i/dx, dN_i/dy, dN_i/dz) for every node
  // (the caller provides at least no_nodes rows) and returns det J.
  double Jacobian_and_gradients(const ElementType* type, const double (*X)[3], double xi,
                                double eta, double zeta, double (*dNdx)[3]);

  // The same for an element given by pointers to its nodes (anything with
  // x, y, z members, such as fem::Node), in the type's node order.
  template <class NodePointer>
  double Jacobian_and_gradients(const ElementType* type, const NodePointer* nodes, double xi,
                                double eta, double zeta, double (*dNdx)[3]) {
    double X[MAX_NODES][3];
    gatherCoordinates(type->no_nodes, nodes, X);
    return Jacobian_and_gradients(type, X, xi, eta, zeta, dNdx);
  }

  // The same for a mesh element, with its type and nodes.
  double Jacobian_and_gradients(const VolumeElement* element, double xi, double eta, double zeta,
                                double (*dNdx)[3]);

  // J[r][c] = sum_i dN[i][r] X[i][c] over n nodes; returns det J.
  static double Jacobian_matrix(int n, const double (*X)[3], const double (*dN)[3], double (*J)[3]);

  // The sums of Jacobian_matrix, J[r][c] = sum_i dN_i/dr X_i,c node by node
  // in order, into J, and det J into det; node(i, a, b, c, x, y, z) gives
  // node i's local gradients (a, b, c) and coordinates (x, y, z). Value is
  // double, or several points' values side by side (each lane then gets the
  // same operations, so the same bits), always handed by reference: a
  // vector of several points passed by value would take another calling
  // convention with and without 256-bit registers.
  template <class Value, class NodeValues>
  static void Jacobian_sums(int n, NodeValues node, Value (*J)[3], Value& det) {
    // Nine running sums kept in registers: term by term the same sums as
    // J[r][c] += dN[i][r] X[i][c] into an array, which the compiler keeps in memory.
    Value j00{}, j01{}, j02{}, j10{}, j11{}, j12{}, j20{}, j21{}, j22{};
    for (int i = 0; i < n; ++i) {
      Value a, b, c, x, y, z;
      node(i, a, b, c, x, y, z);
      j00 += a * x;
      j01 += a * y;
      j02 += a * z;
      j10 += b * x;
      j11 += b * y;
      j12 += b * z;
      j20 += c * x;
      j21 += c * y;
      j22 += c * z;
    }
    J[0][0] = j00;
    J[0][1] = j01;
    J[0][2] = j02;
    J[1][0] = j10;
    J[1][1] = j11;
    J[1][2] = j12;
    J[2][0] = j20;
    J[2][1] = j21;
    J[2][2] = j22;
    det = (j00 * j11 * j22 + j01 * j12 * j20 + j02 * j10 * j21) - (j02 * j11 * j20 + j00 * j12 * j21 + j01 * j10 * j22);
  }

  // M = (J^-1)^T, the cofactors of J over det J as Jacobian_of_volumeElement
  // forms them. Value as Jacobian_sums takes it.
  template <class Value>
  static void inverse_transpose(const Value (*J)[3], const Value& det, Value (*M)[3]) {
    const Value r = 1.0 / det;
    M[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) * r;
    M[0][1] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) * r;
    M[0][2] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) * r;
    M[1][0] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * r;
    M[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * r;
    M[1][2] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * r;
    M[2][0] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * r;
    M[2][1] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * r;
    M[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * r;
  }

  // det J alone at a local point of a mesh element: the value
  // Jacobian_and_gradients returns, without the inverse and the gradients.
  double Jacobian_determinant(const VolumeElement* element, double xi, double eta, double zeta);

  // J as Jacobian_matrix; writes M = (J^-1)^T and returns det J.
  static double Jacobian_of_volumeElement(int n, const double (*X)[3], const double (*dN)[3],
                                          double (*M)[3]);

  template <class NodePointer>
  static double Jacobian_of_volumeElement(const ElementType* type, const NodePointer* nodes,
                                          const double (*dN)[3], double (*M)[3]) {
    double X[MAX_NODES][3];
    gatherCoordinates(type->no_nodes, nodes, X);
    return Jacobian_of_volumeElement(type->no_nodes, X, dN, M);
  }

  // Jacobian of a mesh element from given local gradients of its type.
  static double Jacobian_of_volumeElement(const VolumeElement* element, const double (*dN)[3],
                                          double (*M)[3]);

  // dNdx[i][c] = sum_r M[r][c] dN[i][r] for n rows.
  static void Gradient_func_of_volumeElement(int n, const double (*dN)[3], const double (*M)[3],
                                             double (*dNdx)[3]);

  template <class NodePointer>
  static void gatherCoordinates(int n, const NodePointer* nodes, double (*X)[3]) {
    for (int i = 0; i < n; ++i) {
      X[i][0] = nodes[i]->x;
      X[i][1] = nodes[i]->y;
      X[i][2] = nodes[i]->z;
    }
  }
};

}  // namespace fem
