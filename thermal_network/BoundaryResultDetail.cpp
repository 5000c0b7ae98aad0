#include "thermal_network/BoundaryResultDetail.h"

#include "assembly/FaceMatrix.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"
#include "thermal_network/ElementScalarGradient.h"

namespace thermal_network {
namespace boundary_result_detail {

ElementMap mapVolumeElementsById(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return ElementMap();
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  return ElementMap(elements);
}

bool computeElementConductiveFlux(const fem::VolumeElement* element, const std::vector<double>& solution,
                                  double q[3]) {
  q[0] = q[1] = q[2] = 0.0;
  if (!thermal_network::evaluableVolumeElement(element)) return false;
  const fem::MaterialProperty* material = element->materialProperty;
  const double k =
      material != nullptr && material->hCoefficient ? material->hCoefficient->coefficient() : 0.0;
  const int n = element->elementType->no_nodes;
  double temperatures[fem::ShapeFunctions::MAX_NODES];
  for (int l = 0; l < n; ++l)
    temperatures[l] = thermal_network::nodeScalarValue(element->nodes[static_cast<std::size_t>(l)], solution);
  double gradient[3];
  if (thermal_network::meanScalarGradient(*element, temperatures, gradient) ==
      thermal_network::GradientRule::Degenerate)
    return false;
  for (int c = 0; c < 3; ++c) q[c] = -k * gradient[c];
  return true;
}

bool hasConductiveFlux(const fem::VolumeElement* element) {
  return thermal_network::evaluableVolumeElement(element) &&
         thermal_network::scalarGradientRule(*element) != thermal_network::GradientRule::Degenerate;
}

int boundaryFaceWeights(const fem::BoundaryFace& face, const ElementMap& elementsById, fem::Node* nodes[9],
                        double weights[9]) {
  for (int k = 0; k < 9; ++k) {
    nodes[k] = nullptr;
    weights[k] = 0.0;
  }
  if (elementsById.empty() || face.local_face_id < 0) return -1;
  const auto found = elementsById.find(face.parent_element_id);
  if (found == elementsById.end() || !thermal_network::evaluableVolumeElement(found->second)) return -1;
  const fem::SurfaceElementType* type =
      found->second->setSurfaceNodes(nodes, face.local_face_id, fem::VolumeElement::OUTWARD, 0);
  if (type == nullptr || type->no_nodes <= 0) return -1;
  const int m = type->no_nodes < 9 ? type->no_nodes : 9;
  // The weights of the face's film operator at h = 1, so that a report's
  // face integral is the one the assembled films and ports use.
  matrix::FaceMatrix integrated;
  matrix::integrateFace(nodes, m, 1.0, integrated);
  for (int k = 0; k < m; ++k) weights[k] = integrated.w[k];
  return m;
}

bool integrateBoundaryFaceTemperature(const fem::BoundaryFace& face, const ElementMap& elementsById,
                                      const std::vector<double>& solution, double* integral,
                                      std::set<int>* nodeIds, std::set<int>* fixedNodeIds) {
  fem::Node* nodes[9];
  double weights[9];
  const int m = boundaryFaceWeights(face, elementsById, nodes, weights);
  if (m < 0) return false;
  double sum = 0.0;
  for (int k = 0; k < m; ++k) {
    const fem::Node* node = nodes[k];
    if (node == nullptr) continue;
    if (nodeIds != nullptr) nodeIds->insert(node->id);
    if (fixedNodeIds != nullptr && node->potential &&
        node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr)
      fixedNodeIds->insert(node->id);
    sum += weights[k] * thermal_network::nodeScalarValue(node, solution);
  }
  if (integral != nullptr) *integral += sum;
  return true;
}

}  // namespace boundary_result_detail
}  // namespace thermal_network
