#pragma once
// Constant quadrature tables: Gauss-Legendre rules on [-1, 1] with 1 to 12
// points, and symmetric rules on the unit triangle and unit tetrahedron.
// The Gauss integrators select from these; the tables are never copied.
namespace table {

struct GaussTables {
  // One-dimensional n-point rule: points ascend.
  struct LineRule {
    int no_points;
    const double* points;
    const double* weights;
  };
  // Rule on the unit triangle (weights sum to 1/2). `count` is the selection
  // key: the point count, except -3 for the edge-midpoint rule.
  struct TriangleRule {
    int count;
    int no_points;
    const double* xi;
    const double* eta;
    const double* weight;
  };
  // Rule on the unit tetrahedron (weights sum to 1/6).
  struct TetraRule {
    int count;
    int no_points;
    const double* xi;
    const double* eta;
    const double* zeta;
    const double* weight;
  };

  static const double p1[1], p2[2], p3[3], p4[4], p5[5], p6[6];
  static const double p7[7], p8[8], p9[9], p10[10], p11[11], p12[12];
  static const double w1[1], w2[2], w3[3], w4[4], w5[5], w6[6];
  static const double w7[7], w8[8], w9[9], w10[10], w11[11], w12[12];
  // Entry n-1 is the n-point rule.
  static const LineRule quadGauss[12];

  // Each triangle table holds all xi values, then all eta values.
  static const double tri_p1[2], tri_w1[1];
  static const double tri_p_3[6], tri_w_3[3];
  static const double tri_p3[6], tri_w3[3];
  static const double tri_p4[8], tri_w4[4];
  static const double tri_p6[12], tri_w6[6];
  static const double tri_p7[14], tri_w7[7];
  static const double tri_p12[24], tri_w12[12];
  static const TriangleRule triGauss[7];

  // Each tetrahedron table holds all xi, then all eta, then all zeta values.
  static const double tetra_p1[3], tetra_w1[1];
  static const double tetra_p4[12], tetra_w4[4];
  static const double tetra_p5[15], tetra_w5[5];
  static const TetraRule tetraGauss[3];
};

}  // namespace table
