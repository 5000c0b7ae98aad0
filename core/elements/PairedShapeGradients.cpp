#include "core/elements/PairedShapeGradients.h"

#include <cstddef>
#include <memory>

namespace fem {

namespace {

typedef PairedShapeGradients::Pair Pair;

// One type's rule in pairs; the points are kept so that a rule replaced
// while the run goes on is noticed.
struct PairedTable {
  const ElementType* type = nullptr;
  std::vector<double> where;
  std::vector<Pair> table;
};

bool samePoints(const PairedTable& entry, const double* xi, const double* eta, const double* zeta, int points) {
  if (entry.where.size() != 3 * static_cast<std::size_t>(points)) return false;
  for (int p = 0; p < points; ++p)
    if (entry.where[3 * p] != xi[p] || entry.where[3 * p + 1] != eta[p] || entry.where[3 * p + 2] != zeta[p])
      return false;
  return true;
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
      entry->where[3 * p] = xi[p];
      entry->where[3 * p + 1] = eta[p];
      entry->where[3 * p + 2] = zeta[p];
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

void PairedShapeGradients::evaluate(int q, const double (*X)[3], double det[2],
                                    double (*gradient)[3][ShapeFunctions::MAX_NODES]) const {
  const int n = nodes_;
  const Pair* g = table_->data() + static_cast<std::size_t>(q) * n * 3;
  // The sums, determinant, inverse and gradients of Jacobian_and_gradients.
  Pair J[3][3];
  const Pair d = ShapeFunctions::Jacobian_sums<Pair>(
      n, [g](int i, int r) { return g[3 * i + r]; },
      [X](int i, int c) { return Pair{X[i][c], X[i][c]}; }, [&J](int r, int c, Pair value) { J[r][c] = value; });
  const Pair r = 1.0 / d;
  const Pair m00 = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) * r;
  const Pair m01 = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) * r;
  const Pair m02 = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) * r;
  const Pair m10 = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * r;
  const Pair m11 = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * r;
  const Pair m12 = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * r;
  const Pair m20 = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * r;
  const Pair m21 = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * r;
  const Pair m22 = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * r;
  for (int i = 0; i < n; ++i) {
    const Pair a = g[3 * i], b = g[3 * i + 1], c = g[3 * i + 2];
    const Pair x = m00 * a + m10 * b + m20 * c;
    const Pair y = m01 * a + m11 * b + m21 * c;
    const Pair z = m02 * a + m12 * b + m22 * c;
    gradient[0][0][i] = x[0];
    gradient[0][1][i] = y[0];
    gradient[0][2][i] = z[0];
    gradient[1][0][i] = x[1];
    gradient[1][1][i] = y[1];
    gradient[1][2][i] = z[1];
  }
  det[0] = d[0];
  det[1] = d[1];
}

void PairedShapeGradients::determinants(int q, const double (*X)[3], double det[2]) const {
  const Pair* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  const Pair d = ShapeFunctions::Jacobian_sums<Pair>(
      nodes_, [g](int i, int r) { return g[3 * i + r]; }, [X](int i, int c) { return Pair{X[i][c], X[i][c]}; },
      [](int, int, Pair) {});
  det[0] = d[0];
  det[1] = d[1];
}

}  // namespace fem
