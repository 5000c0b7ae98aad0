#include "core/elements/ShapeGradientLanes.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace fem {

namespace {

typedef ShapeGradientLanes::Lanes Lanes;
typedef ShapeGradientLanes::Values Values;
typedef ShapeGradientLanes::TwoGroups TwoGroups;
typedef ShapeGradientLanes::TwoGroupLanes TwoGroupLanes;
constexpr int LANES = ShapeGradientLanes::LANES;

// One type's rule in lanes; the points are kept so that a rule replaced
// while the run goes on is noticed.
struct LaneTable {
  const ElementType* type = nullptr;
  std::vector<double> where;  // xi of every point, then eta, then zeta
  std::vector<Values> table;
  std::vector<TwoGroups> twoTable;  // table's groups two by two, a last odd one left out
};

// Compared bit for bit: every element asks, and a rule equal in value but
// not in bits merely gets a table of its own.
bool samePoints(const LaneTable& entry, const double* xi, const double* eta, const double* zeta, int points) {
  const std::size_t size = static_cast<std::size_t>(points) * sizeof(double);
  if (entry.where.size() != 3 * static_cast<std::size_t>(points)) return false;
  const double* where = entry.where.data();
  return std::memcmp(where, xi, size) == 0 && std::memcmp(where + points, eta, size) == 0 &&
         std::memcmp(where + 2 * points, zeta, size) == 0;
}

const LaneTable& tableFor(const ElementType* type, const double* xi, const double* eta, const double* zeta,
                                   int points) {
  // Entries are never moved: a caller may hold one while another type is added.
  thread_local std::vector<std::unique_ptr<LaneTable>> known;
  thread_local LaneTable* last = nullptr;
  if (last != nullptr && last->type == type && samePoints(*last, xi, eta, zeta, points)) return *last;
  for (const std::unique_ptr<LaneTable>& candidate : known)
    if (candidate->type == type && samePoints(*candidate, xi, eta, zeta, points)) {
      last = candidate.get();
      return *last;
    }
  known.push_back(std::make_unique<LaneTable>());
  LaneTable* entry = known.back().get();
  const int n = type->no_nodes;
  const int groups = (points + LANES - 1) / LANES;
  entry->type = type;
  entry->where.resize(3 * static_cast<std::size_t>(points));
  entry->table.assign(static_cast<std::size_t>(groups) * n * 3, Values{});
  ShapeFunctions shapes;  // the local gradients every evaluation of the type takes
  for (int p = 0; p < LANES * groups; ++p) {
    const int point = p < points ? p : points - 1;
    if (p < points) {
      entry->where[p] = xi[p];
      entry->where[points + p] = eta[p];
      entry->where[2 * points + p] = zeta[p];
    }
    type->localGradientsAt(xi[point], eta[point], zeta[point], shapes.nextRulePoint, shapes.localGradientBuffer);
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < 3; ++r)
        entry->table[(static_cast<std::size_t>(p / LANES) * n + i) * 3 + r].lane[p % LANES] =
            shapes.localGradientBuffer[i][r];
  }
  entry->twoTable.assign(static_cast<std::size_t>(groups / 2) * n * 3, TwoGroups{});
  for (int t = 0; t < groups / 2; ++t)
    for (int k = 0; k < n * 3; ++k)
      for (int lane = 0; lane < 2 * LANES; ++lane)
        entry->twoTable[static_cast<std::size_t>(t) * n * 3 + k].lane[lane] =
            entry->table[static_cast<std::size_t>(2 * t + lane / LANES) * n * 3 + k].lane[lane % LANES];
  last = entry;
  return *entry;
}

}  // namespace

ShapeGradientLanes::ShapeGradientLanes(const ElementType* type, const double* xi, const double* eta,
                                       const double* zeta, int points)
    : nodes_(type != nullptr ? type->no_nodes : 0), points_(points > 0 && type != nullptr ? points : 0) {
  if (points_ > 0) {
    const LaneTable& entry = tableFor(type, xi, eta, zeta, points_);
    table_ = &entry.table;
    twoTable_ = &entry.twoTable;
  }
}

namespace {

typedef ShapeGradientLanes::Pair Pair;

// A 3 x 3 matrix of each lane's point and det J there.
template <class V>
struct LaneMatrix {
  V m[3][3];
  V det;
};

// value in every lane of V, read from where it lies: for four or eight
// lanes one broadcast from memory, where the compiler would rather load a
// node's coordinates as pairs and spread each in two or three steps. Only
// the functions built for 256-bit (512-bit) registers take the four-lane
// (eight-lane) form.
template <class V>
__attribute__((always_inline)) inline void spreadFrom(const double& value, V& to) {
  if constexpr (sizeof(V) == sizeof(TwoGroupLanes)) asm("vbroadcastsd %1, %0" : "=v"(to) : "m"(value));
  else if constexpr (sizeof(V) == sizeof(Lanes)) asm("vbroadcastsd %1, %0" : "=x"(to) : "m"(value));
  else ShapeGradientLanes::spread(value, to);
}

// J[r][c] = sum_i dN_i/dr X_i,c and det J as ShapeFunctions forms them, in
// each lane. The node loops here stay loops: laid out in full, the sums and
// their operands outgrow the registers and go through memory.
template <class V, class S>
__attribute__((always_inline)) inline void formJacobian(const S* g, int n, const double (*X)[3], int first,
                                                        LaneMatrix<V>& J) {
  ShapeFunctions::Jacobian_sums<V>(
      n,
      [g, X, first](int i, V& a, V& b, V& c, V& x, V& y, V& z) __attribute__((always_inline)) {
        ShapeGradientLanes::load(g[3 * i], first, a);
        ShapeGradientLanes::load(g[3 * i + 1], first, b);
        ShapeGradientLanes::load(g[3 * i + 2], first, c);
        spreadFrom(X[i][0], x);
        spreadFrom(X[i][1], y);
        spreadFrom(X[i][2], z);
      },
      J.m, J.det);
}

// J^-1 of the lanes' Jacobians, as the columns Jacobian_and_gradients
// multiplies each local gradient by, and det J: the sums, determinant and
// inverse in that function's order.
template <class V, class S>
__attribute__((always_inline)) inline void formInverse(const S* g, int n, const double (*X)[3], int first,
                                                       LaneMatrix<V>& m) {
  LaneMatrix<V> J;
  formJacobian(g, n, X, first, J);
  ShapeFunctions::inverse_transpose<V>(J.m, J.det, m.m);
  m.det = J.det;
}

template <class V, class S>
__attribute__((always_inline)) inline void evaluateOf(const S* g, int n, const double (*X)[3], int first, S& det,
                                                      S (*gradient)[3]) {
  LaneMatrix<V> m;
  formInverse(g, n, X, first, m);
  for (int i = 0; i < n; ++i) {
    V a, b, c;
    ShapeGradientLanes::load(g[3 * i], first, a);
    ShapeGradientLanes::load(g[3 * i + 1], first, b);
    ShapeGradientLanes::load(g[3 * i + 2], first, c);
    ShapeGradientLanes::store<V>(m.m[0][0] * a + m.m[1][0] * b + m.m[2][0] * c, gradient[i][0], first);
    ShapeGradientLanes::store<V>(m.m[0][1] * a + m.m[1][1] * b + m.m[2][1] * c, gradient[i][1], first);
    ShapeGradientLanes::store<V>(m.m[0][2] * a + m.m[1][2] * b + m.m[2][2] * c, gradient[i][2], first);
  }
  ShapeGradientLanes::store(m.det, det, first);
}

template <class V, class S>
__attribute__((always_inline)) inline void valueGradientsOf(const S* g, int n, const double (*X)[3],
                                                            const double* values, int first, S& det, S* gradient) {
  LaneMatrix<V> m;
  formInverse(g, n, X, first, m);
  // Node by node the sums of values[i] dN_i/dx_c, each lane on its own.
  V gx{}, gy{}, gz{};
  for (int i = 0; i < n; ++i) {
    V a, b, c, v;
    ShapeGradientLanes::load(g[3 * i], first, a);
    ShapeGradientLanes::load(g[3 * i + 1], first, b);
    ShapeGradientLanes::load(g[3 * i + 2], first, c);
    spreadFrom(values[i], v);
    gx += v * (m.m[0][0] * a + m.m[1][0] * b + m.m[2][0] * c);
    gy += v * (m.m[0][1] * a + m.m[1][1] * b + m.m[2][1] * c);
    gz += v * (m.m[0][2] * a + m.m[1][2] * b + m.m[2][2] * c);
  }
  ShapeGradientLanes::store(gx, gradient[0], first);
  ShapeGradientLanes::store(gy, gradient[1], first);
  ShapeGradientLanes::store(gz, gradient[2], first);
  ShapeGradientLanes::store(m.det, det, first);
}

template <class V, class S>
__attribute__((always_inline)) inline void determinantsOf(const S* g, int n, const double (*X)[3], int first,
                                                          S& det) {
  LaneMatrix<V> J;
  formJacobian(g, n, X, first, J);
  ShapeGradientLanes::store(J.det, det, first);
}

// The evaluations are built for processors with 256-bit registers (one
// instruction for the four lanes) and plainly (two pairs of lanes), and the
// run takes the one its processor has. Both add and multiply the same
// numbers in the same order, never fused: the same bits.
__attribute__((target("avx"))) void evaluateWide(const Values* g, int n, const double (*X)[3], Values& det,
                                                 Values (*gradient)[3]) {
  evaluateOf<Lanes>(g, n, X, 0, det, gradient);
}

// Two groups at once in 512-bit registers, the same operations lane by lane.
__attribute__((target("avx512f"))) void evaluateWidest(const TwoGroups* g, int n, const double (*X)[3],
                                                       TwoGroups& det, TwoGroups (*gradient)[3]) {
  evaluateOf<TwoGroupLanes>(g, n, X, 0, det, gradient);
}

__attribute__((target("avx"))) void valueGradientsWide(const Values* g, int n, const double (*X)[3],
                                                       const double* values, Values& det, Values* gradient) {
  valueGradientsOf<Lanes>(g, n, X, values, 0, det, gradient);
}

__attribute__((target("avx"))) void determinantsWide(const Values* g, int n, const double (*X)[3], Values& det) {
  determinantsOf<Lanes>(g, n, X, 0, det);
}

// Every group of a rule in one call, groups after one another.
__attribute__((target("avx"))) void allDeterminantsWide(const Values* g, int n, int groups, const double (*X)[3],
                                                        Values* det) {
  for (int q = 0; q < groups; ++q) determinantsOf<Lanes>(g + static_cast<std::size_t>(q) * n * 3, n, X, 0, det[q]);
}

__attribute__((target("avx"))) void allValueGradientsWide(const Values* g, int n, int groups, const double (*X)[3],
                                                          const double* values, Values* det, Values* gradient) {
  for (int q = 0; q < groups; ++q)
    valueGradientsOf<Lanes>(g + static_cast<std::size_t>(q) * n * 3, n, X, values, 0, det[q], gradient + 3 * q);
}

// Every group of a rule, two at a time in 512-bit registers (pair t from
// two), a last odd one in 256-bit registers: groups 2 t and 2 t + 1 lie
// next to each other in det, as in the pair's lanes.
__attribute__((target("avx512f"))) void allDeterminantsWidest(const TwoGroups* two, const Values* g, int n,
                                                              int groups, const double (*X)[3], Values* det) {
  int q = 0;
  for (; q + 1 < groups; q += 2) {
    TwoGroups both;
    determinantsOf<TwoGroupLanes>(two + static_cast<std::size_t>(q / 2) * n * 3, n, X, 0, both);
    std::memcpy(det[q].lane, both.lane, sizeof both);
  }
  if (q < groups) determinantsOf<Lanes>(g + static_cast<std::size_t>(q) * n * 3, n, X, 0, det[q]);
}

__attribute__((target("avx512f"))) void allValueGradientsWidest(const TwoGroups* two, const Values* g, int n,
                                                                int groups, const double (*X)[3],
                                                                const double* values, Values* det,
                                                                Values* gradient) {
  int q = 0;
  for (; q + 1 < groups; q += 2) {
    TwoGroups bothDet, both[3];
    valueGradientsOf<TwoGroupLanes>(two + static_cast<std::size_t>(q / 2) * n * 3, n, X, values, 0, bothDet, both);
    std::memcpy(det[q].lane, bothDet.lane, sizeof bothDet);
    for (int c = 0; c < 3; ++c) {
      std::memcpy(gradient[3 * q + c].lane, both[c].lane, sizeof(Values));
      std::memcpy(gradient[3 * q + 3 + c].lane, both[c].lane + LANES, sizeof(Values));
    }
  }
  if (q < groups)
    valueGradientsOf<Lanes>(g + static_cast<std::size_t>(q) * n * 3, n, X, values, 0, det[q], gradient + 3 * q);
}

}  // namespace

namespace {
int registersCap = 0;  // set by tests alone
}  // namespace

int ShapeGradientLanes::registers() {
  static const int widest = __builtin_cpu_supports("avx512f") ? WIDEST : __builtin_cpu_supports("avx") ? WIDE : PAIRS;
  return registersCap > 0 && registersCap < widest ? registersCap : widest;
}

void ShapeGradientLanes::capRegisters(int widest) { registersCap = widest; }

void ShapeGradientLanes::evaluate(int q, const double (*X)[3], Values& det, Values (*gradient)[3]) const {
  const Values* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  if (wide_) return evaluateWide(g, nodes_, X, det, gradient);
  evaluateOf<Pair>(g, nodes_, X, 0, det, gradient);
  evaluateOf<Pair>(g, nodes_, X, 2, det, gradient);
}

void ShapeGradientLanes::evaluateTwo(int q, const double (*X)[3], TwoGroups& det, TwoGroups (*gradient)[3]) const {
  if (widest_)
    return evaluateWidest(twoTable_->data() + static_cast<std::size_t>(q / 2) * nodes_ * 3, nodes_, X, det, gradient);
  // Group by group, each into its half of the lanes.
  for (int half = 0; half < 2; ++half) {
    Values halfDet, halfGradient[ShapeFunctions::MAX_NODES][3];
    evaluate(q + half, X, halfDet, halfGradient);
    std::memcpy(det.lane + half * LANES, halfDet.lane, sizeof halfDet.lane);
    for (int i = 0; i < nodes_; ++i)
      for (int c = 0; c < 3; ++c)
        std::memcpy(gradient[i][c].lane + half * LANES, halfGradient[i][c].lane, sizeof halfGradient[i][c].lane);
  }
}

void ShapeGradientLanes::valueGradients(int q, const double (*X)[3], const double* values, Values& det,
                                        Values gradient[3]) const {
  const Values* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  if (wide_) return valueGradientsWide(g, nodes_, X, values, det, gradient);
  valueGradientsOf<Pair>(g, nodes_, X, values, 0, det, gradient);
  valueGradientsOf<Pair>(g, nodes_, X, values, 2, det, gradient);
}

void ShapeGradientLanes::determinants(int q, const double (*X)[3], Values& det) const {
  const Values* g = table_->data() + static_cast<std::size_t>(q) * nodes_ * 3;
  if (wide_) return determinantsWide(g, nodes_, X, det);
  determinantsOf<Pair>(g, nodes_, X, 0, det);
  determinantsOf<Pair>(g, nodes_, X, 2, det);
}

void ShapeGradientLanes::determinants(const double (*X)[3], Values* det) const {
  if (widest_ && points_ > 0) return allDeterminantsWidest(twoTable_->data(), table_->data(), nodes_, groups(), X, det);
  if (wide_) return allDeterminantsWide(table_ != nullptr ? table_->data() : nullptr, nodes_, groups(), X, det);
  for (int q = 0; q < groups(); ++q) determinants(q, X, det[q]);
}

void ShapeGradientLanes::valueGradients(const double (*X)[3], const double* values, Values* det,
                                        Values* gradient) const {
  if (widest_ && points_ > 0)
    return allValueGradientsWidest(twoTable_->data(), table_->data(), nodes_, groups(), X, values, det, gradient);
  if (wide_)
    return allValueGradientsWide(table_ != nullptr ? table_->data() : nullptr, nodes_, groups(), X, values, det,
                                 gradient);
  for (int q = 0; q < groups(); ++q) valueGradients(q, X, values, det[q], gradient + 3 * q);
}

}  // namespace fem
