#pragma once
// The film operator of one boundary face: for a coefficient h, its
// consistent matrix h * integral N_i N_j dA and its weights h * integral N_i dA
// over the face's nodes. Films, heat-flux loads, network ports, interface
// resistances and gap couplings all integrate a face here, so they agree on
// the face type of a node count, its Gauss rule, and the scaling.
//
// Since the shape functions sum to one, row i of the matrix sums to weight
// i: the heat a report derives from the weights is the heat the matrix
// moves. A face whose rows miss their weights carries non-finite geometry.
namespace fem {
class Node;
class SurfaceElementType;
}  // namespace fem

namespace matrix {

// Largest face (9 nodes).
constexpr int MAX_FACE_NODES = 9;

// The face type of an n-node face: 3 a linear triangle, 4 a bilinear
// quadrilateral, 6 a quadratic triangle, 8 a serendipity and 9 a Lagrange
// quadrilateral; null for any other count.
const fem::SurfaceElementType* faceTypeOf(int nodeCount);

struct FaceMatrix {
  int n = 0;
  double area = 0.0;                               // integral dA
  double w[MAX_FACE_NODES] = {};                   // h * integral N_i dA
  double M[MAX_FACE_NODES * MAX_FACE_NODES] = {};  // h * integral N_i N_j dA, row-major n x n
  bool integrated = false;                         // the face has a type with a Gauss rule
  bool rowsMatchWeights = false;                   // every row of M sums to its weight

  double at(int i, int j) const { return M[i * n + j]; }
};

// The face of n nodes in the order of its type; a null node adds nothing to
// the geometry. Without a type with a Gauss rule (or without nodes) M, w and
// the area are zero. True when the face was integrated and each row of M
// sums to its weight up to round-off.
bool integrateFace(fem::Node* const* nodes, int n, double h, FaceMatrix& face);

}  // namespace matrix
