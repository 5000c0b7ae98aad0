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

  // The sums of Jacobian_matrix, J[r][c] = sum_i dN(i, r) X(i, c) node by
  // node in order, handed to store(r, c, J[r][c]); returns det J. Value is
  // double, or several points' values side by side (each lane then gets the
  // same operations, so the same bits).
  template <class Value, class Gradient, class Coordinate, class Store>
  static Value Jacobian_sums(int n, Gradient dN, Coordinate X, Store store) {
    // Nine running sums kept in registers: term by term the same sums as
    // J[r][c] += dN[i][r] X[i][c] into an array, which the compiler keeps in memory.
    Value j00{}, j01{}, j02{}, j10{}, j11{}, j12{}, j20{}, j21{}, j22{};
    for (int i = 0; i < n; ++i) {
      const Value a = dN(i, 0), b = dN(i, 1), c = dN(i, 2);
      const Value x = X(i, 0), y = X(i, 1), z = X(i, 2);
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
    store(0, 0, j00);
    store(0, 1, j01);
    store(0, 2, j02);
    store(1, 0, j10);
    store(1, 1, j11);
    store(1, 2, j12);
    store(2, 0, j20);
    store(2, 1, j21);
    store(2, 2, j22);
    return (j00 * j11 * j22 + j01 * j12 * j20 + j02 * j10 * j21) -
           (j02 * j11 * j20 + j00 * j12 * j21 + j01 * j10 * j22);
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
