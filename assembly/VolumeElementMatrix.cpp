#include "assembly/VolumeElementMatrix.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/elements/GaussIntegrator.h"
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

VolumeElementMatrix::VolumeElementMatrix() : gradients{} {}

void VolumeElementMatrix::calculateVolumeElementMatrix(fem::VolumeElement* element, double* values,
                                                       int* count) {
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
  // An element with missing nodes has nothing to integrate: it ends up with
  // no volume and stops the run below instead of reading through null nodes.
  if (rule != nullptr && n > 0 && n <= fem::ShapeFunctions::MAX_NODES && hasAllNodes(*element, n)) {
    // The coordinates are gathered once for all points of the rule.
    double X[fem::ShapeFunctions::MAX_NODES][3];
    fem::ShapeFunctions::gatherCoordinates(n, element->nodes.data(), X);
    for (int p = 0; p < rule->no_points; ++p) {
      const double detJ = shapeFunctions.Jacobian_and_gradients(element->elementType, X, rule->xi[p], rule->eta[p],
                                                                rule->zeta[p], gradients);
      const double dV = std::fabs(detJ * rule->weight[p]);
      for (int i = 0; i < n; ++i) {
        double flux[3];
        material->setHmatCoeffAnisotropy(gradients[i], flux);
        for (int j = 0; j <= i; ++j) {
          const double* gj = gradients[j];
          values[i * (i + 1) / 2 + j] += (gj[0] * flux[0] + gj[1] * flux[1] + gj[2] * flux[2]) * dV;
        }
      }
      volume += dV;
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
