/*
 * Goes from boundary faces back to their parent volume elements and evaluates element flux and
 * face temperature integrals there. A parent is found through an id map or, for a whole face list,
 * in one walk over the elements. The parent gives the face's nodes, the nodes give integration
 * points, and these add up to one weight per node; a temperature integral is then the sum of
 * weight times nodal value read from the solution. Failure travels up this chain as -1 or false,
 * and nothing is kept between calls.
 */
#include "thermal_network/BoundaryResultDetail.h"

#include "assembly/FaceMatrix.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/IdIndex.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/SurfaceIntegrationPoint.h"
#include "thermal_network/ElementScalarGradient.h"

namespace thermal_network {
namespace boundary_result_detail {

ElementMap mapVolumeElementsById(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return ElementMap();
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  return ElementMap(elements);
}

std::vector<const fem::VolumeElement*> parentElementsOf(fem::Mesh* mesh,
                                                        const std::vector<fem::BoundaryFace>& faces) {
  std::vector<const fem::VolumeElement*> parents(faces.size(), nullptr);
  if (mesh == nullptr || !mesh->elementSet || faces.empty()) return parents;
  // The faces' ids only, then one walk over the elements: a later element
  // with the same id replaces an earlier one, as in the map.
  std::vector<int> ids;
  ids.reserve(faces.size());
  for (const fem::BoundaryFace& face : faces) ids.push_back(face.parent_element_id);
  // Faces of one element repeat its id here. Filling and reading byPlace both go through find, so
  // an id's element is stored and looked up at the same place whichever duplicate find settles on.
  const fem::IdIndex index(ids.data(), static_cast<int>(ids.size()));
  std::vector<const fem::VolumeElement*> byPlace(ids.size(), nullptr);
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const int at = index.find(element.id);
    // The pointer leads into the mesh's own element vector, so the returned parents hold only
    // until that vector is reallocated.
    if (at >= 0) byPlace[static_cast<std::size_t>(at)] = &element;
  }
  // Each id looked up here was indexed above, so find needs no test for -1; an id that no element
  // carries reads the null left in byPlace.
  for (std::size_t f = 0; f < faces.size(); ++f)
    parents[f] = byPlace[static_cast<std::size_t>(index.find(ids[f]))];
  return parents;
}

bool computeElementConductiveFlux(const fem::VolumeElement* element, const std::vector<double>& solution,
                                  double q[3]) {
  q[0] = q[1] = q[2] = 0.0;
  if (!thermal_network::evaluableVolumeElement(element)) return false;
  const fem::MaterialProperty* material = element->materialProperty;
  // Without a material or coefficient k is 0: the element then reports a zero flux and true, not a
  // failure.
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
  // These are the two early exits of computeElementConductiveFlux and must change together with
  // them. The element is dereferenced only once the first test has passed.
  return thermal_network::evaluableVolumeElement(element) &&
         thermal_network::scalarGradientRule(*element) != thermal_network::GradientRule::Degenerate;
}

int boundaryFaceWeights(const fem::BoundaryFace& face, const ElementMap& elementsById, fem::Node* nodes[9],
                        double weights[9]) {
  const auto found = elementsById.find(face.parent_element_id);
  // An id missing from the map becomes a null parent, which comes back as -1.
  return boundaryFaceWeights(face, found != elementsById.end() ? found->second : nullptr, nodes, weights);
}

int boundaryFaceNodes(const fem::BoundaryFace& face, const fem::VolumeElement* parent, fem::Node* nodes[9]) {
  for (int k = 0; k < 9; ++k) nodes[k] = nullptr;
  if (parent == nullptr || face.local_face_id < 0 || !thermal_network::evaluableVolumeElement(parent)) return -1;
  const fem::SurfaceElementType* type = parent->setSurfaceNodes(nodes, face.local_face_id, fem::VolumeElement::OUTWARD, 0);
  if (type == nullptr || type->no_nodes <= 0) return -1;
  // The count is cut to the nine slots of the caller's array, so that loops up to it stay in
  // bounds.
  return type->no_nodes < 9 ? type->no_nodes : 9;
}

int boundaryFaceWeights(const fem::BoundaryFace& face, const fem::VolumeElement* parent, fem::Node* nodes[9],
                        double weights[9]) {
  for (int k = 0; k < 9; ++k) weights[k] = 0.0;
  const int m = boundaryFaceNodes(face, parent, nodes);
  if (m < 0) return -1;
  // The weights of the face's film operator at h = 1, added up point by
  // point as integrateFace adds them, so that a report's face integral is
  // the one the assembled films and ports use; its matrix is not needed.
  fem::SurfaceIntegrationPoints points;
  // Shape functions sum to 1 at a point, so the weights sum to the face's area: a flat four-node
  // square of area 2 gives 0.5 to each node. Without a rule they stay 0 and the node count is
  // still returned.
  if (fem::compute_surface_integration_points(matrix::faceTypeOf(m), nodes, points, nullptr))
    for (const fem::SurfaceIntegrationPoint& point : points)
      for (int k = 0; k < m; ++k) weights[k] += point.weight * point.shape_values[k];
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
    // Only the given variable is asked for: a node that also has an unknown is listed here, while
    // isFixed in BoundaryFaceHeat.cpp leaves it out.
    if (fixedNodeIds != nullptr && node->potential &&
        node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr)
      fixedNodeIds->insert(node->id);
    sum += weights[k] * thermal_network::nodeScalarValue(node, solution);
  }
  // Added, not assigned, so a caller can total several faces; it must set the variable to zero
  // first.
  if (integral != nullptr) *integral += sum;
  return true;
}

}  // namespace boundary_result_detail
}  // namespace thermal_network
