#include "assembly/VolumeElementMatrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeGradientLanes.h"
#include "core/config/MaterialProperty.h"
#include "core/mesh/Node.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/VolumeElement.h"
#include "core/elements/VolumeElementType.h"
#include "input/MaterialConstantPaths.h"

namespace matrix {

namespace {

// The point count named in the volume message; the rules of 6-node prisms and
// 4-node tetrahedra are known by their construction when they report none.
int gaussPointCount(const fem::VolumeElementType* type, const math::GaussIntegrator3D* rule) {
  const int points = rule != nullptr ? rule->no_points : 0;
  if (type == &fem::VolumeElementType::PRISM_N6E9 && points <= 0)
    return math::GaussIntegrator::no_gaussPointsOfTriangle * math::GaussIntegrator::no_gaussPointsOf1d;
  if (type == &fem::VolumeElementType::TETRA_N4E6 && points < 2) return 1;
  return points;
}

// An element that cannot be integrated is a fault of the mesh or its
// material binding: the run is refused with its reason.
[[noreturn]] void refuseElement(const std::string& reason) { utility::refuse(utility::Error::MESH_ERROR, reason); }

bool hasAllNodes(const fem::VolumeElement& element, int n) {
  if (element.no_nodes() < n) return false;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return false;
  return true;
}

typedef fem::ShapeGradientLanes G;
typedef G::Lanes Lanes;
typedef G::Pair Pair;
typedef G::Values Values;
typedef G::TwoGroups TwoGroups;
typedef G::TwoGroupLanes TwoGroupLanes;
constexpr int LANES = G::LANES;
constexpr int TWO_GROUPS = G::TWO_GROUPS;

// Row i and column j of every packed entry k = i (i + 1) / 2 + j, the same
// for every node count.
struct PackedPlaces {
  unsigned char row[MAX_ELEMENT_MATRIX_VALUES] = {};
  unsigned char column[MAX_ELEMENT_MATRIX_VALUES] = {};
  constexpr PackedPlaces() {
    int k = 0;
    for (int i = 0; k < MAX_ELEMENT_MATRIX_VALUES; ++i)
      for (int j = 0; j <= i && k < MAX_ELEMENT_MATRIX_VALUES; ++j, ++k) {
        row[k] = static_cast<unsigned char>(i);
        column[k] = static_cast<unsigned char>(j);
      }
  }
};
constexpr PackedPlaces packedPlaces;

// Entry k's terms at the points in V's lanes (from lane `first` of the
// group on), (g_j . f_i) dV lane by lane, with f_i = h g_i: the products and
// sums of one point's entry alone.
template <class V, class S>
__attribute__((always_inline)) inline void entryTerms(const S (*g)[3], const V (*f)[3], int k, int first,
                                                      const V& volume, V& term) {
  const int i = packedPlaces.row[k], j = packedPlaces.column[k];
  V x, y, z;
  G::load(g[j][0], first, x);
  G::load(g[j][1], first, y);
  G::load(g[j][2], first, z);
  term = (x * f[i][0] + y * f[i][1] + z * f[i][2]) * volume;
}

// Four entries' terms, a lane per point, turned into four points' terms, a
// lane per entry.
__attribute__((always_inline)) inline void transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
  typedef long long Index __attribute__((vector_size(LANES * sizeof(long long))));
  const Lanes t0 = __builtin_shuffle(a, b, Index{0, 4, 2, 6});
  const Lanes t1 = __builtin_shuffle(a, b, Index{1, 5, 3, 7});
  const Lanes t2 = __builtin_shuffle(c, d, Index{0, 4, 2, 6});
  const Lanes t3 = __builtin_shuffle(c, d, Index{1, 5, 3, 7});
  a = __builtin_shuffle(t0, t2, Index{0, 1, 4, 5});
  b = __builtin_shuffle(t1, t3, Index{0, 1, 4, 5});
  c = __builtin_shuffle(t0, t2, Index{2, 3, 6, 7});
  d = __builtin_shuffle(t1, t3, Index{2, 3, 6, 7});
}

// Entries k .. k + 3 take the terms of their first `points` points (all of
// V's lanes when Full), point after point.
template <bool Full, class V>
__attribute__((always_inline)) inline void addBlock(const Values (*g)[3], const V (*f)[3], int k, int first,
                                                    const V& volume, int points, Values* values) {
  V a, b, c, d;
  entryTerms(g, f, k, first, volume, a);
  entryTerms(g, f, k + 1, first, volume, b);
  entryTerms(g, f, k + 2, first, volume, c);
  entryTerms(g, f, k + 3, first, volume, d);
  Values& block = values[k / LANES];
  if constexpr (sizeof(V) == sizeof(Lanes)) {
    transpose(a, b, c, d);
    Lanes v;
    G::load(block, v);
    v += a;
    if (Full || points > 1) v += b;
    if (Full || points > 2) v += c;
    if (Full || points > 3) v += d;
    G::store(v, block);
  } else {
    typedef long long Index __attribute__((vector_size(2 * sizeof(long long))));
    Pair low, high;
    G::load(block, 0, low);
    G::load(block, 2, high);
    low += __builtin_shuffle(a, b, Index{0, 2});
    high += __builtin_shuffle(c, d, Index{0, 2});
    if (Full || points > 1) {
      low += __builtin_shuffle(a, b, Index{1, 3});
      high += __builtin_shuffle(c, d, Index{1, 3});
    }
    G::store(low, block, 0);
    G::store(high, block, 2);
  }
}

// integrals[i] += N_i dV at the group's first `points` points, point after
// point, as many nodes side by side as V holds; shapes holds N at those
// points, n values each.
template <class V>
__attribute__((always_inline)) inline void addShapeIntegrals(const double* shapes, int n, const double* dV,
                                                             int points, double* integrals) {
  constexpr int width = sizeof(V) / sizeof(double);
  int i = 0;
  for (; i + width <= n; i += width) {
    V sum;
    std::memcpy(&sum, integrals + i, sizeof sum);
    for (int p = 0; p < points; ++p) {
      V N, v;
      std::memcpy(&N, shapes + p * n + i, sizeof N);
      G::spread(dV[p], v);
      sum += N * v;
    }
    std::memcpy(integrals + i, &sum, sizeof sum);
  }
  for (; i < n; ++i)
    for (int p = 0; p < points; ++p) integrals[i] += shapes[p * n + i] * dV[p];
}

// The terms of the points in V's lanes, from lane `first` of the group on,
// `points` of them, added to the packed entries: entry (i, j) += (g_j . h
// g_i) dV point after point in the rule's order, each entry with the
// operations it takes alone (the same bits), four entries side by side. N
// as fem::forEachNode takes it; Full when all of V's lanes are points.
template <int N, bool Full, class V>
__attribute__((always_inline)) inline void addPointsOf(const Values (*g)[3], int nodes, double h, const Values& dV,
                                                       int first, int points, Values* values) {
  const int n = N > 0 ? N : nodes;
  const int count = n * (n + 1) / 2;
  V f[fem::ShapeFunctions::MAX_NODES][3];
  V conductivity;
  G::spread(h, conductivity);
  fem::forEachNode<N>(n, [&](int i) {
    for (int c = 0; c < 3; ++c) {
      G::load(g[i][c], first, f[i][c]);
      f[i][c] *= conductivity;
    }
  });
  V volume;
  G::load(dV, first, volume);
  const int whole = count - count % LANES;  // entries in blocks of four
  // For a known node count the blocks are laid out in full: every entry's
  // row and column are then constants.
  if constexpr (N > 0) {
    _Pragma("GCC unroll 64") for (int k = 0; k < whole; k += LANES)
        addBlock<Full>(g, f, k, first, volume, points, values);
  } else {
    for (int k = 0; k < whole; k += LANES) addBlock<Full>(g, f, k, first, volume, points, values);
  }
  constexpr int width = sizeof(V) / sizeof(double);
  for (int k = whole; k < count; ++k) {
    V term;
    entryTerms(g, f, k, first, volume, term);
    double& value = values[k / LANES].lane[k % LANES];
    for (int lane = 0; lane < (Full ? width : points); ++lane) value += term[lane];
  }
}

// The group's terms with four lanes in the 256-bit registers.
__attribute__((target("avx"))) void addPointsWide(const Values (*g)[3], int n, double h, const Values& dV,
                                                  int points, Values* values, const double* shapes,
                                                  double* integrals) {
  if (shapes != nullptr) addShapeIntegrals<Lanes>(shapes, n, dV.lane, points, integrals);
  const bool full = points == LANES;
  if (n == 8 && full) return addPointsOf<8, true, Lanes>(g, n, h, dV, 0, points, values);
  if (n == 8) return addPointsOf<8, false, Lanes>(g, n, h, dV, 0, points, values);
  if (n == 20 && full) return addPointsOf<20, true, Lanes>(g, n, h, dV, 0, points, values);
  if (full) return addPointsOf<0, true, Lanes>(g, n, h, dV, 0, points, values);
  addPointsOf<0, false, Lanes>(g, n, h, dV, 0, points, values);
}

// Eight entries' terms, a lane per point of two groups, turned into eight
// points' terms, a lane per entry.
__attribute__((always_inline)) inline void transpose(TwoGroupLanes& a, TwoGroupLanes& b, TwoGroupLanes& c,
                                                     TwoGroupLanes& d, TwoGroupLanes& e, TwoGroupLanes& f,
                                                     TwoGroupLanes& g, TwoGroupLanes& h) {
  typedef long long Index __attribute__((vector_size(TWO_GROUPS * sizeof(long long))));
  const Index even{0, 8, 2, 10, 4, 12, 6, 14}, odd{1, 9, 3, 11, 5, 13, 7, 15};
  const Index outer{0, 1, 8, 9, 4, 5, 12, 13}, inner{2, 3, 10, 11, 6, 7, 14, 15};
  const Index low{0, 1, 2, 3, 8, 9, 10, 11}, high{4, 5, 6, 7, 12, 13, 14, 15};
  // a0 b0 a2 b2 a4 b4 a6 b6 and a1 b1 a3 b3 a5 b5 a7 b7, and so on.
  const TwoGroupLanes ab0 = __builtin_shuffle(a, b, even), ab1 = __builtin_shuffle(a, b, odd);
  const TwoGroupLanes cd0 = __builtin_shuffle(c, d, even), cd1 = __builtin_shuffle(c, d, odd);
  const TwoGroupLanes ef0 = __builtin_shuffle(e, f, even), ef1 = __builtin_shuffle(e, f, odd);
  const TwoGroupLanes gh0 = __builtin_shuffle(g, h, even), gh1 = __builtin_shuffle(g, h, odd);
  // a0 b0 c0 d0 a4 b4 c4 d4, a2 .. a6 .., a1 .. a5 .., a3 .. a7 .., the same of e .. h.
  const TwoGroupLanes ad04 = __builtin_shuffle(ab0, cd0, outer), ad26 = __builtin_shuffle(ab0, cd0, inner);
  const TwoGroupLanes ad15 = __builtin_shuffle(ab1, cd1, outer), ad37 = __builtin_shuffle(ab1, cd1, inner);
  const TwoGroupLanes eh04 = __builtin_shuffle(ef0, gh0, outer), eh26 = __builtin_shuffle(ef0, gh0, inner);
  const TwoGroupLanes eh15 = __builtin_shuffle(ef1, gh1, outer), eh37 = __builtin_shuffle(ef1, gh1, inner);
  a = __builtin_shuffle(ad04, eh04, low);
  b = __builtin_shuffle(ad15, eh15, low);
  c = __builtin_shuffle(ad26, eh26, low);
  d = __builtin_shuffle(ad37, eh37, low);
  e = __builtin_shuffle(ad04, eh04, high);
  f = __builtin_shuffle(ad15, eh15, high);
  g = __builtin_shuffle(ad26, eh26, high);
  h = __builtin_shuffle(ad37, eh37, high);
}

// Entries k .. k + 7 (k a multiple of eight) take the terms of two whole
// groups' points, point after point.
__attribute__((always_inline)) inline void addEight(const TwoGroups (*g)[3], const TwoGroupLanes (*f)[3], int k,
                                                    const TwoGroupLanes& volume, Values* values) {
  TwoGroupLanes a, b, c, d, e, f4, f5, h;
  entryTerms(g, f, k, 0, volume, a);
  entryTerms(g, f, k + 1, 0, volume, b);
  entryTerms(g, f, k + 2, 0, volume, c);
  entryTerms(g, f, k + 3, 0, volume, d);
  entryTerms(g, f, k + 4, 0, volume, e);
  entryTerms(g, f, k + 5, 0, volume, f4);
  entryTerms(g, f, k + 6, 0, volume, f5);
  entryTerms(g, f, k + 7, 0, volume, h);
  transpose(a, b, c, d, e, f4, f5, h);
  TwoGroupLanes v;
  std::memcpy(&v, values[k / LANES].lane, sizeof v);
  v += a;
  v += b;
  v += c;
  v += d;
  v += e;
  v += f4;
  v += f5;
  v += h;
  std::memcpy(values[k / LANES].lane, &v, sizeof v);
}

// Entries k .. k + 3 (k a multiple of four) the same way, into one block.
__attribute__((always_inline)) inline void addFour(const TwoGroups (*g)[3], const TwoGroupLanes (*f)[3], int k,
                                                   const TwoGroupLanes& volume, Values* values) {
  typedef long long Index __attribute__((vector_size(TWO_GROUPS * sizeof(long long))));
  const Index even{0, 8, 2, 10, 4, 12, 6, 14}, odd{1, 9, 3, 11, 5, 13, 7, 15};
  const Index first{0, 1, 8, 9, 2, 3, 10, 11}, second{4, 5, 12, 13, 6, 7, 14, 15};
  TwoGroupLanes a, b, c, d;
  entryTerms(g, f, k, 0, volume, a);
  entryTerms(g, f, k + 1, 0, volume, b);
  entryTerms(g, f, k + 2, 0, volume, c);
  entryTerms(g, f, k + 3, 0, volume, d);
  const TwoGroupLanes ab0 = __builtin_shuffle(a, b, even), ab1 = __builtin_shuffle(a, b, odd);
  const TwoGroupLanes cd0 = __builtin_shuffle(c, d, even), cd1 = __builtin_shuffle(c, d, odd);
  // Points 0 and 2, 1 and 3, 4 and 6, 5 and 7, four entries each.
  const TwoGroupLanes p02 = __builtin_shuffle(ab0, cd0, first), p13 = __builtin_shuffle(ab1, cd1, first);
  const TwoGroupLanes p46 = __builtin_shuffle(ab0, cd0, second), p57 = __builtin_shuffle(ab1, cd1, second);
  Lanes v;
  G::load(values[k / LANES], v);
  v += __builtin_shufflevector(p02, p02, 0, 1, 2, 3);
  v += __builtin_shufflevector(p13, p13, 0, 1, 2, 3);
  v += __builtin_shufflevector(p02, p02, 4, 5, 6, 7);
  v += __builtin_shufflevector(p13, p13, 4, 5, 6, 7);
  v += __builtin_shufflevector(p46, p46, 0, 1, 2, 3);
  v += __builtin_shufflevector(p57, p57, 0, 1, 2, 3);
  v += __builtin_shufflevector(p46, p46, 4, 5, 6, 7);
  v += __builtin_shufflevector(p57, p57, 4, 5, 6, 7);
  G::store(v, values[k / LANES]);
}

// The terms of two whole groups' points, eight lanes: as addPointsOf with
// all lanes points, eight entries side by side. N as fem::forEachNode takes it.
template <int N>
__attribute__((always_inline)) inline void addTwoGroupsOf(const TwoGroups (*g)[3], int nodes, double h,
                                                          const TwoGroups& dV, Values* values) {
  const int n = N > 0 ? N : nodes;
  const int count = n * (n + 1) / 2;
  TwoGroupLanes f[fem::ShapeFunctions::MAX_NODES][3];
  const TwoGroupLanes conductivity{h, h, h, h, h, h, h, h};
  fem::forEachNode<N>(n, [&](int i) {
    for (int c = 0; c < 3; ++c) {
      G::load(g[i][c], 0, f[i][c]);
      f[i][c] *= conductivity;
    }
  });
  TwoGroupLanes volume;
  G::load(dV, 0, volume);
  const int whole = count - count % TWO_GROUPS;  // entries in blocks of eight
  if constexpr (N > 0) {
    _Pragma("GCC unroll 32") for (int k = 0; k < whole; k += TWO_GROUPS) addEight(g, f, k, volume, values);
  } else {
    for (int k = 0; k < whole; k += TWO_GROUPS) addEight(g, f, k, volume, values);
  }
  int k = whole;
  if (count - k >= LANES) {
    addFour(g, f, k, volume, values);
    k += LANES;
  }
  for (; k < count; ++k) {
    TwoGroupLanes term;
    entryTerms(g, f, k, 0, volume, term);
    double& value = values[k / LANES].lane[k % LANES];
    for (int lane = 0; lane < TWO_GROUPS; ++lane) value += term[lane];
  }
}

// Two whole groups' terms in 512-bit registers, and N_i dV to integrals
// with shapes (N at the two groups' points), group after group.
__attribute__((target("avx512f"))) void addTwoGroups(const TwoGroups (*g)[3], int n, double h, const TwoGroups& dV,
                                                     Values* values, const double* shapes, double* integrals) {
  if (shapes != nullptr) {
    addShapeIntegrals<Lanes>(shapes, n, dV.lane, LANES, integrals);
    addShapeIntegrals<Lanes>(shapes + LANES * n, n, dV.lane + LANES, LANES, integrals);
  }
  if (n == 8) return addTwoGroupsOf<8>(g, n, h, dV, values);
  if (n == 20) return addTwoGroupsOf<20>(g, n, h, dV, values);
  addTwoGroupsOf<0>(g, n, h, dV, values);
}

// The terms of the group's first `points` points added to the entries and,
// with shapes (N at the group's points), N_i dV to integrals. Built for
// processors with 256-bit registers and plainly, two pairs of lanes one
// after the other; the run takes the one its processor has (wide: 256-bit
// registers). Both add and multiply the same numbers in the same order,
// never fused.
void addPoints(bool wide, const Values (*g)[3], int n, double h, const Values& dV, int points, Values* values,
               const double* shapes, double* integrals) {
  if (wide) return addPointsWide(g, n, h, dV, points, values, shapes, integrals);
  if (shapes != nullptr) addShapeIntegrals<Pair>(shapes, n, dV.lane, points, integrals);
  for (int first = 0; first < points; first += 2) {
    const int inPair = points - first < 2 ? points - first : 2;
    if (n == 8 && inPair == 2) addPointsOf<8, true, Pair>(g, n, h, dV, first, inPair, values);
    else if (inPair == 2) addPointsOf<0, true, Pair>(g, n, h, dV, first, inPair, values);
    else addPointsOf<0, false, Pair>(g, n, h, dV, first, inPair, values);
  }
}

// Every entry of the system's matrix is a number the solve can use: a finite
// constant so large that its products with the element's gradients leave
// the range of a double is refused naming where the input gives it, not
// left to the solve as a diagonal that is no number.
void requireFiniteEntries(const fem::VolumeElement& element, const double* values, int count) {
  bool finite = true;
  for (int k = 0; k < count; ++k) finite &= std::isfinite(values[k]);
  if (finite) return;
  const fem::MaterialProperty& material = *element.materialProperty;
  const double constant = material.hCoefficient ? material.hCoefficient->coefficient() : 0.0;
  if (!std::isfinite(constant)) return;  // refused as such by the model checks
  const char* name = conditions.ANALYSIS_TYPE == 1 ? "conductivity" : "permittivity";
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.15g", constant);
  const std::string& given = io::materialConstantPath(material.id);
  const std::string what = given.empty() ? "material " + std::to_string(material.id) + " has " + name + " " + shown
                                         : given + ": " + shown;
  utility::refuse(utility::Error::INPUT_ERROR,
                  "ERROR: " + what + ", whose products in the matrix of element " + std::to_string(element.id) +
                      " leave the range of a double (at most 1.79769e+308); give the " + name +
                      " in units that keep it within range");
}

// Every row's diagonal less the sum of the row's entries j = 0 .. n - 1 in
// order (j <= i along the row's own packed entries, j > i down column i of
// the later rows), so that each row sums to zero. No sum takes a diagonal
// another row has changed, so rows are summed side by side, four at a time
// (all of them for a known node count, N as fem::forEachNode takes it):
// each row's sum has the same terms in the same order, and its additions do
// not wait on another row's.
template <int N>
void balanceRows(double* values, int nodes) {
  const int n = N > 0 ? N : nodes;
  if constexpr (N > 0) {
    double sum[N];
    fem::forEachNode<N>(n, [&](int i) { sum[i] = 0.0; });
    for (int j = 0; j < n; ++j)
      fem::forEachNode<N>(n, [&](int i) { sum[i] += values[packedIndex(i, j)]; });
    fem::forEachNode<N>(n, [&](int i) { values[i * (i + 1) / 2 + i] -= sum[i]; });
  } else {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (int j = 0; j < n; ++j) {
        s0 += values[packedIndex(i, j)];
        s1 += values[packedIndex(i + 1, j)];
        s2 += values[packedIndex(i + 2, j)];
        s3 += values[packedIndex(i + 3, j)];
      }
      values[i * (i + 1) / 2 + i] -= s0;
      values[(i + 1) * (i + 2) / 2 + i + 1] -= s1;
      values[(i + 2) * (i + 3) / 2 + i + 2] -= s2;
      values[(i + 3) * (i + 4) / 2 + i + 3] -= s3;
    }
    for (; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += values[packedIndex(i, j)];
      values[i * (i + 1) / 2 + i] -= sum;
    }
  }
}

}  // namespace

class LaneRule {
 public:
  LaneRule(const fem::ElementType* type, const math::GaussIntegrator3D* rule)
      : type(type), rule(rule), gradients(type, rule->xi, rule->eta, rule->zeta, rule->no_points),
        weights(static_cast<std::size_t>(gradients.groups()), Values{}) {
    for (int p = 0; p < rule->no_points; ++p) weights[p / LANES].lane[p % LANES] = rule->weight[p];
  }

  const fem::ElementType* const type;
  const math::GaussIntegrator3D* const rule;
  const fem::ShapeGradientLanes gradients;
  const bool wide = G::wideRegisters();  // asked once, not at every group
  const bool widest = G::widestRegisters();
  std::vector<Values> weights;  // the rule's weights by group, 0 past its last point
};

VolumeElementMatrix::VolumeElementMatrix() : gradients{} {}

VolumeElementMatrix::~VolumeElementMatrix() = default;

void VolumeElementMatrix::calculateVolumeElementMatrix(fem::VolumeElement* element, double* values, int* count,
                                                       const double* shapeValues, double* integrals) {
  const fem::VolumeElementType* type = element->volumeType();
  const int n = element->elementType != nullptr ? element->elementType->no_nodes : 0;
  const math::GaussIntegrator3D* rule = type != nullptr ? type->gaussIntegrator.get() : nullptr;
  const int g = gaussPointCount(type, rule);
  *count = n * (n + 1) / 2;

  const fem::MaterialProperty* material = element->materialProperty;
  if (material == nullptr) {
    refuseElement("**** MaterialProperty is not set for element No. " + std::to_string(element->id) +
                  " (material number " + std::to_string(element->materialNumber) +
                  ", which no MAT_ID of the input's material properties defines). ****");
  }
  // The entries are summed in lanes of four, then handed over.
  for (int k = 0; k < (*count + LANES - 1) / LANES; ++k) sums[k] = Values{};

  double volume = 0.0;
  if (shapeValues != nullptr)
    for (int i = 0; i < n; ++i) integrals[i] = 0.0;
  // An element with missing nodes has nothing to integrate: it ends up with
  // no volume and stops the run below instead of reading through null nodes.
  if (rule != nullptr && n > 0 && n <= fem::ShapeFunctions::MAX_NODES && hasAllNodes(*element, n)) {
    // The coordinates are gathered once for all points of the rule, whose
    // Jacobians are formed four points at a time; each entry then takes the
    // points one after the other, in the rule's order.
    double X[fem::ShapeFunctions::MAX_NODES][3];
    fem::ShapeFunctions::gatherCoordinates(n, element->nodes.data(), X);
    // Held for the object's life: a rule is not replaced within a pass.
    if (!lanes || lanes->type != element->elementType || lanes->rule != rule)
      lanes = std::make_unique<LaneRule>(element->elementType, rule);
    const fem::ShapeGradientLanes& group = lanes->gradients;
    // The conductivity that setHmatCoeffAnisotropy multiplies each gradient by.
    const double h = material->hCoefficient ? material->hCoefficient->coefficient() : 0.0;
    int q = 0;
    if (lanes->widest) {
      // Two whole groups at a time; the points stay in the rule's order.
      TwoGroups det, dV;
      for (; q + 1 < group.groups() && group.pointsIn(q + 1) == LANES; q += 2) {
        group.evaluateTwo(q, X, det, twoGradients);
        for (int lane = 0; lane < TWO_GROUPS; ++lane)
          dV.lane[lane] =
              std::fabs(det.lane[lane] * lanes->weights[static_cast<std::size_t>(q + lane / LANES)].lane[lane % LANES]);
        const double* N = shapeValues != nullptr ? shapeValues + static_cast<std::size_t>(LANES * q) * n : nullptr;
        addTwoGroups(twoGradients, n, h, dV, sums, N, integrals);
        for (int lane = 0; lane < TWO_GROUPS; ++lane) volume += dV.lane[lane];
      }
    }
    Values det, dV;
    for (; q < group.groups(); ++q) {
      group.evaluate(q, X, det, gradients);
      const int points = group.pointsIn(q);
      const Values& weight = lanes->weights[static_cast<std::size_t>(q)];
      for (int lane = 0; lane < LANES; ++lane) dV.lane[lane] = std::fabs(det.lane[lane] * weight.lane[lane]);
      for (int lane = points; lane < LANES; ++lane) dV.lane[lane] = 0.0;
      const double* N = shapeValues != nullptr ? shapeValues + static_cast<std::size_t>(LANES * q) * n : nullptr;
      addPoints(lanes->wide, gradients, n, h, dV, points, sums, N, integrals);
      for (int lane = 0; lane < points; ++lane) volume += dV.lane[lane];
    }
  }
  std::memcpy(values, sums, static_cast<std::size_t>(*count) * sizeof(double));

  // Heat is conserved element by element: a uniform temperature carries no flux.
  if (conditions.ANALYSIS_TYPE == 1) {
    if (n == 8) balanceRows<8>(values, n);
    else balanceRows<0>(values, n);
  }

  if (!(volume > 0.0) && !std::isnan(volume)) {
    char text[160];
    std::snprintf(text, sizeof text, "**** Volume of the element No. %d is nagative. volume=%e, no_nodes=%d, no_gauss=%d ****",
                  element->id, volume, n, g);
    refuseElement(text);
  }
  // Only a sound element's entries speak of its constant.
  if (std::isfinite(volume) && volume > 0.0) requireFiniteEntries(*element, values, *count);
  element->volume = volume;
}

}  // namespace matrix
