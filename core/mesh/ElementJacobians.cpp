// Element-level forms of the Jacobian routines: the element supplies its type
// and the coordinates of its nodes in the type's node order.
#include "core/elements/ShapeFunctions.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace fem {

double ShapeFunctions::Jacobian_and_gradients(const VolumeElement* element, double xi, double eta,
                                              double zeta, double (*dNdx)[3]) {
  return Jacobian_and_gradients(element->elementType, element->nodes.data(), xi, eta, zeta, dNdx);
}

double ShapeFunctions::Jacobian_determinant(const VolumeElement* element, double xi, double eta,
                                            double zeta) {
  const ElementType* type = element->elementType;
  double X[MAX_NODES][3];
  gatherCoordinates(type->no_nodes, element->nodes.data(), X);
  type->localGradientsAt(xi, eta, zeta, nextRulePoint, localGradientBuffer);
  double J[3][3];
  return Jacobian_matrix(type->no_nodes, X, localGradientBuffer, J);
}

double ShapeFunctions::Jacobian_of_volumeElement(const VolumeElement* element,
                                                 const double (*dN)[3], double (*M)[3]) {
  return Jacobian_of_volumeElement(element->elementType, element->nodes.data(), dN, M);
}

}  // namespace fem
