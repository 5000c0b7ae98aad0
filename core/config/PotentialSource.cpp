/*
 * Ties each source to the material property with its number and flags the nodes of the elements
 * bound to that property. The set visits its sources in order, and each one searches the volume
 * properties first and the surface properties second. Elements must already point at their
 * properties, because they are matched by address.
 */
#include "core/config/PotentialSource.h"

#include <cstdint>

#include "core/config/Conditions.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

namespace fem {

namespace {

template <class ElementVector>
void flagNodesOfBound(ElementVector& elements, const MaterialProperty* property, std::uint16_t mask) {
  // Source types without a mask, such as HEAT_FLUX and CONVECTION, still get their property but
  // flag no nodes.
  if (mask == 0) return;
  for (auto& element : elements) {
    if (element.materialProperty != property) continue;
    for (Node* node : element.nodes)
      if (node != nullptr) node->setFlag(mask);
  }
}

}  // namespace

void PotentialSource::setSourceProperty(ElementSet* elements) {
  const int n = propertyNumber;
  std::uint16_t volumeMask = 0;
  if (sourceType == VOLUME_SOURCE) volumeMask = Node::chargeGiven;
  if (sourceType == POTENTIAL_GIVEN_SURFACE) volumeMask = Node::potentialGiven;
  // The loops do not stop at a match, so the last match stays in materialProperty, while nodes
  // flagged through earlier matches keep their flags.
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
