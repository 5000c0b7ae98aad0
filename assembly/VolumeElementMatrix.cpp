#include "assembly/VolumeElementMatrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/PairedShapeGradients.h"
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

typedef fem::PairedShapeGradients::Pair Pair;

// The terms (g_j . f) dV of the entries j, j + 1, ... of a row, as many as
// Vector holds side by side, f = h g_i and dV in every lane.
template <class Vector>
__attribute__((always_inline)) inline void addEntries(const double* gx, const double* gy, const double* gz,
                                                      double* row, int j, const Vector& F0, const Vector& F1,
                                                      const Vector& F2, const Vector& volume) {
  Vector x, y, z, v;
  std::memcpy(&x, gx + j, sizeof x);
  std::memcpy(&y, gy + j, sizeof y);
  std::memcpy(&z, gz + j, sizeof z);
  std::memcpy(&v, row + j, sizeof v);
  v += (x * F0 + y * F1 + z * F2) * volume;
  std::memcpy(row + j, &v, sizeof v);
}

// One point's terms: entry (i, j) += (g_j . h g_i) dV, row by row, two
// entries of a row side by side (each lane the same operations as one entry
// alone, so the same bits). N as fem::forEachNode takes it.
template <int N>
void addPoint(const double (*g)[fem::ShapeFunctions::MAX_NODES], int nodes, double h, double dV, double* values) {
  const double* gx = g[0];
  const double* gy = g[1];
  const double* gz = g[2];
  const Pair volume = {dV, dV};
  const auto addRow = [&](int i) {
    const double f0 = gx[i] * h, f1 = gy[i] * h, f2 = gz[i] * h;
    const Pair F0 = {f0, f0}, F1 = {f1, f1}, F2 = {f2, f2};
    double* row = values + i * (i + 1) / 2;
    const auto addPair = [&](int j) { addEntries(gx, gy, gz, row, j, F0, F1, F2, volume); };
    // The entries j < i two at a time (the last pair of an odd row ends on
    // the diagonal), then the diagonal of an even row alone.
    if constexpr (N > 0) {
      _Pragma("GCC unroll 16") for (int j = 0; j < i; j += 2) addPair(j);
    } else {
      for (int j = 0; j < i; j += 2) addPair(j);
    }
    if (i % 2 == 0) row[i] += (gx[i] * f0 + gy[i] * f1 + gz[i] * f2) * dV;
  };
  fem::forEachNode<N>(nodes, addRow);
}

typedef double Quad __attribute__((vector_size(32)));

// addPoint for N nodes (8 or 20) four entries of a row at a time where the
// processor has the 256-bit registers for it: the same operations on each
// entry, so the same bits. Plain loops: a lambda would not take the target.
template <int N>
__attribute__((target("avx"))) void addPointWide(const double (*g)[fem::ShapeFunctions::MAX_NODES], double h,
                                                 double dV, double* values) {
  const double* gx = g[0];
  const double* gy = g[1];
  const double* gz = g[2];
  const Quad volume = {dV, dV, dV, dV};
  const Pair halfVolume = {dV, dV};
#pragma GCC unroll 32
  for (int i = 0; i < N; ++i) {
    const double f0 = gx[i] * h, f1 = gy[i] * h, f2 = gz[i] * h;
    double* row = values + i * (i + 1) / 2;
    int j = 0;
    {
      const Quad F0 = {f0, f0, f0, f0}, F1 = {f1, f1, f1, f1}, F2 = {f2, f2, f2, f2};
#pragma GCC unroll 8
      for (; j + 3 <= i; j += 4) addEntries(gx, gy, gz, row, j, F0, F1, F2, volume);
    }
    if (j + 1 <= i) {
      const Pair F0 = {f0, f0}, F1 = {f1, f1}, F2 = {f2, f2};
      addEntries(gx, gy, gz, row, j, F0, F1, F2, halfVolume);
      j += 2;
    }
    if (j == i) row[j] += (gx[j] * f0 + gy[j] * f1 + gz[j] * f2) * dV;
  }
}

// Whether addPointWide can run here.
bool wideRegisters() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// Every entry of the system's matrix is a number the solve can use: a finite
// constant so large that its products with the element's gradients leave
// the range of a double is refused naming where the input gives it, not
// left to the solve as a diagonal that is no number.
void requireFiniteEntries(const fem::VolumeElement& element, const double* values, int count) {
  bool finite = true;
  for (int k = 0; k < count; ++k) finite = finite && std::isfinite(values[k]);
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

}  // namespace

class PairedRule {
 public:
  PairedRule(const fem::ElementType* type, const math::GaussIntegrator3D* rule)
      : type(type), rule(rule), gradients(type, rule->xi, rule->eta, rule->zeta, rule->no_points) {}

  const fem::ElementType* const type;
  const math::GaussIntegrator3D* const rule;
  const fem::PairedShapeGradients gradients;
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
  for (int k = 0; k < *count; ++k) values[k] = 0.0;

  double volume = 0.0;
  if (shapeValues != nullptr)
    for (int i = 0; i < n; ++i) integrals[i] = 0.0;
  // An element with missing nodes has nothing to integrate: it ends up with
  // no volume and stops the run below instead of reading through null nodes.
  if (rule != nullptr && n > 0 && n <= fem::ShapeFunctions::MAX_NODES && hasAllNodes(*element, n)) {
    // The coordinates are gathered once for all points of the rule, whose
    // Jacobians are formed two points at a time; the points are then added
    // one after the other, in the rule's order.
    double X[fem::ShapeFunctions::MAX_NODES][3];
    fem::ShapeFunctions::gatherCoordinates(n, element->nodes.data(), X);
    // Held for the object's life: a rule is not replaced within a pass.
    if (!paired || paired->type != element->elementType || paired->rule != rule)
      paired = std::make_unique<PairedRule>(element->elementType, rule);
    const fem::PairedShapeGradients& pairs = paired->gradients;
    // The conductivity that setHmatCoeffAnisotropy multiplies each gradient by.
    const double h = material->hCoefficient ? material->hCoefficient->coefficient() : 0.0;
    const bool wide = wideRegisters();
    double det[2];
    for (int q = 0; q < pairs.pairs(); ++q) {
      pairs.evaluate(q, X, det, gradients);
      for (int lane = 0; lane < 2 && 2 * q + lane < rule->no_points; ++lane) {
        const int p = 2 * q + lane;
        const double dV = std::fabs(det[lane] * rule->weight[p]);
        if (n == 8 && wide) addPointWide<8>(gradients[lane], h, dV, values);
        else if (n == 20 && wide) addPointWide<20>(gradients[lane], h, dV, values);
        else if (n == 8) addPoint<8>(gradients[lane], n, h, dV, values);
        else if (n == 20) addPoint<20>(gradients[lane], n, h, dV, values);
        else addPoint<0>(gradients[lane], n, h, dV, values);
        volume += dV;
        if (shapeValues == nullptr) continue;
        const double* N = shapeValues + static_cast<std::size_t>(p) * n;
        for (int i = 0; i < n; ++i) integrals[i] += N[i] * dV;
      }
    }
  }

  // Heat is conserved element by element: a uniform temperature carries no flux.
  if (conditions.ANALYSIS_TYPE == 1) {
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += values[packedIndex(i, j)];
      values[i * (i + 1) / 2 + i] -= sum;
    }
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
