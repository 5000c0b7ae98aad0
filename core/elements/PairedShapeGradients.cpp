#include "core/elements/PairedShapeGradients.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace fem {

namespace {

typedef PairedShapeGradients::Pair Pair;

// One type's rule in pairs; the points are kept so that a rule replaced
// while the run goes on is noticed.
struct PairedTable {
  const ElementType* type = nullptr;
  std::vector<double> where;  // xi of every point, then eta, then zeta
  std::vector<Pair> table;
};

// Compared bit for bit: every element asks, and a rule equal in value but
// not in bits merely gets a table of its own.
bool samePoints(const PairedTable& entry, const double* xi, const double* eta, const double* zeta, int points) {
  const std::size_t size = static_cast<std::size_t>(points) * sizeof(double);
  if (entry.where.size() != 3 * static_cast<std::size_t>(points)) return false;
  const double* where = entry.where.data();
  return std::memcmp(where, xi, size) == 0 && std::memcmp(where + points, eta, size) == 0 &&
         std::memcmp(where + 2 * points, zeta, size) == 0;
}

const std::vector<Pair>& tableFor(const ElementType* type, const double* xi, const double* eta, const double* zeta,
                                  int points) {
  // Entries are never moved: a caller may hold one while another type is added.
  thread_local std::vector<std::unique_ptr<PairedTable>> known;
  thread_local PairedTable* last = nullptr;
  if (last != nullptr && last->type == type && samePoints(*last, xi, eta, zeta, points)) return last->table;
  PairedTable* entry = nullptr;
  for (const std::unique_ptr<PairedTable>& candidate : known)
    if (candidate->type == type && samePoints(*candidate, xi, eta, zeta, points)) {
      last = candidate.get();
      return last->table;
    }
  known.push_back(std::make_unique<PairedTable>());
  entry = known.back().get();
  const int n = type->no_nodes;
  const int pairs = (points + 1) / 2;
  entry->type = type;
  entry->where.resize(3 * static_cast<std::size_t>(points));
  entry->table.assign(static_cast<std::size_t>(pairs) * n * 3, Pair{0.0, 0.0});
  ShapeFunctions shapes;  // the local gradients every evaluation of the type takes
  for (int p = 0; p < 2 * pairs; ++p) {
    const int point = p < points ? p : points - 1;
    if (p < points) {
      entry->where[p] = xi[p];
      entry->where[points + p] = eta[p];
      entry->where[2 * points + p] = zeta[p];
    }
    type->localGradientsAt(xi[point], eta[point], zeta[point], shapes.nextRulePoint, shapes.localGradientBuffer);
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < 3; ++r)
        entry->table[(static_cast<std::size_t>(p / 2) * n + i) * 3 + r][p % 2] = shapes.localGradientBuffer[i][r];
  }
  last = entry;
  return entry->table;
}

}  // namespace

PairedShapeGradients::PairedShapeGradients(const ElementType* type, const double* xi, const double* eta,
                                           const double* zeta, int points)
    : nodes_(type != nullptr ? type->no_nodes : 0), points_(points > 0 && type != nullptr ? points : 0) {
  if (points_ > 0) table_ = &tableFor(type, xi, eta, zeta, points_);
}

namespace {

// J^-1 of the pair's Jacobian, as the columns Jacobian_and_gradients
// multiplies each local gradient by, and det J: the sums, determinant and
// inverse in that function's order.
struct PairInverse {
  Pair m00, m01, m02, m10, m11, m12, m20, m21, m22;
  Pair det;

  __attribute__((always_inline)) PairInverse(const Pair* g, int n, const double (*X)[3]) {
    Pair J[3][3];
    det = ShapeFunctions::Jacobian_sums<Pair>(
        n, [g](int i, int r) { return g[3 * i + r]; }, [X](int i, int c) { return Pair{X[i][c], X[i][c]}; },
        [&J](int r, int c, Pair value) { J[r][c] = value; });
    const Pair r = 1.0 / det;
    m00 = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) * r;
    m01 = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) * r;
    m02 = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) * r;
    m10 = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * r;
    m11 = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * r;
    m12 = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * r;
    m20 = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * r;
    m21 = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * r;
    m22 = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * r;
  }
};

// evaluate for N nodes as forEachNode takes N (the gradient loop of the
// common hexahedra laid out in full).
template <int N>
__attribute__((always_inline)) inline void evaluateOf(const Pair* g, int n, const double (*X)[3], double det[2],
                double (*gradient)[3][ShapeFunctions::MAX_NODES]) {
  const PairInverse m(g, n, X);
  forEachNode<N>(n, [&](int i) {
    const Pair a = g[3 * i], b = g[3 * i + 1], c = g[3 * i + 2];
    const Pair x = m.m00 * a + m.m10 * b + m.m20 * c;
    const Pair y = m.m01 * a + m.m11 * b + m.m21 * c;
    const Pair z = m.m02 * a + m.m12 * b + m.m22 * c;
    gradient[0][0][i] = x[0];
    gradient[0][1][i] = y[0];
    gradient[0][2][i] = z[0];
    gradient[1][0][i] = x[1];
    gradient[1][1][i] = y[1];
    gradient[1][2][i] = z[1];
  });
  det[0] = m.det[0];
  det[1] = m.det[1];
}

}  // namespace

// The three evaluations below are built twice, plainly and for processors
// with 256-bit registers (whose three-operand instructions need fewer
// copies), and the run takes the one its processor has. Both add and
// multiply the same numbers in the same order, never fused: the same bits.
__attribute__((target_clones("avx", "default")))
void PairedShapeGradients::evaluate(int q, const double (*X)[3], double det[2],
                                    double (*gradient)[3][ShapeFunctions::MAX_NODES]) const {
  const Pair* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  switch (nodes_) {
    case 8: return evaluateOf<8>(g, nodes_, X, det, gradient);
    case 20: return evaluateOf<20>(g, nodes_, X, det, gradient);
    default: return evaluateOf<0>(g, nodes_, X, det, gradient);
  }
}

__attribute__((target_clones("avx", "default")))
void PairedShapeGradients::valueGradients(int q, const double (*X)[3], const double* values, double det[2],
                                          double (*gradient)[3]) const {
  const int n = nodes_;
  const Pair* g = table_->data() + static_cast<std::size_t>(q) * n * 3;
  const PairInverse m(g, n, X);
  // Node by node the sums of values[i] dN_i/dx_c, each lane on its own.
  Pair gx{}, gy{}, gz{};
  for (int i = 0; i < n; ++i) {
    const Pair a = g[3 * i], b = g[3 * i + 1], c = g[3 * i + 2];
    const Pair v = {values[i], values[i]};
    gx += v * (m.m00 * a + m.m10 * b + m.m20 * c);
    gy += v * (m.m01 * a + m.m11 * b + m.m21 * c);
    gz += v * (m.m02 * a + m.m12 * b + m.m22 * c);
  }
  for (int lane = 0; lane < 2; ++lane) {
    gradient[lane][0] = gx[lane];
    gradient[lane][1] = gy[lane];
    gradient[lane][2] = gz[lane];
    det[lane] = m.det[lane];
  }
}

__attribute__((target_clones("avx", "default")))
void PairedShapeGradients::determinants(int q, const double (*X)[3], double det[2]) const {
  const Pair* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  const Pair d = ShapeFunctions::Jacobian_sums<Pair>(
      nodes_, [g](int i, int r) { return g[3 * i + r]; }, [X](int i, int c) { return Pair{X[i][c], X[i][c]}; },
      [](int, int, Pair) {});
  det[0] = d[0];
  det[1] = d[1];
}

}  // namespace fem
