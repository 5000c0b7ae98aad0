// The configuration records' steps that walk the mesh: a plane set's test of
// a face's corner nodes and a source's binding to the nodes of the elements
// of its property. They are compiled with the mesh, which they read, so that
// core/config needs nothing from core/mesh.
#include <cstdint>

#include "core/config/Conditions.h"
#include "core/config/Plane.h"
#include "core/config/PotentialSource.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

namespace fem {

namespace {

template <class ElementVector>
void flagNodesOfBound(ElementVector& elements, const MaterialProperty* property, std::uint16_t mask) {
  if (mask == 0) return;
  for (auto& element : elements) {
    if (element.materialProperty != property) continue;
    for (Node* node : element.nodes)
      if (node != nullptr) node->setFlag(mask);
  }
}

}  // namespace

bool PlaneSet::checkNodesOnPlaneSet(Node* const* nodes, int n) const {
  for (const Plane& plane : planes)
    for (int i = 0; i < n; ++i) {
      const double point[3] = {nodes[i]->x, nodes[i]->y, nodes[i]->z};
      if (checkPointOnPlane(point, &plane)) return true;
    }
  return false;
}

void PotentialSource::setSourceProperty(ElementSet* elements) {
  const int n = propertyNumber;
  std::uint16_t volumeMask = 0;
  if (sourceType == VOLUME_SOURCE) volumeMask = Node::chargeGiven;
  if (sourceType == POTENTIAL_GIVEN_SURFACE) volumeMask = Node::potentialGiven;
  for (MaterialProperty& property : conditions.volume_properties) {
    if (property.id != n) continue;
    materialProperty = &property;
    if (elements != nullptr) flagNodesOfBound(elements->volumeElements, &property, volumeMask);
  }

  std::uint16_t surfaceMask = 0;
  if (sourceType == POTENTIAL_GIVEN_SURFACE) surfaceMask = Node::potentialGiven | Node::onPotentialGivenPlane;
  if (sourceType == CHARGE_GIVEN_SURFACE) surfaceMask = Node::chargeGiven;
  for (MaterialProperty& property : conditions.surface_properties) {
    if (property.id != n) continue;
    materialProperty = &property;
    if (elements != nullptr) flagNodesOfBound(elements->surfaceElements, &property, surfaceMask);
  }
}

void PotentialSourceSet::setSourceProperties(ElementSet* elements) {
  for (auto& source : sources)
    if (source) source->setSourceProperty(elements);
}

}  // namespace fem
