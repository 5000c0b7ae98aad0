/*
 * Binds an element to its material by number and lists its node ids, as numbers or as text.
 */
#include "core/mesh/Element.h"

#include <cstdio>

#include "core/config/Conditions.h"
#include "core/mesh/Node.h"

namespace fem {

namespace {

MaterialProperty* findProperty(std::vector<MaterialProperty>& properties, int number) {
  for (MaterialProperty& property : properties)
    if (property.id == number) return &property;
  return nullptr;
}

}  // namespace

void Element::setMaterialProperty() {
  // Both arrays are searched, so a surface property wins over a volume
  // property with the same id.
  if (MaterialProperty* p = findProperty(conditions.volume_properties, materialNumber)) {
    // Points into the vector held by conditions, so the binding lasts only while that vector is
    // not reallocated.
    materialProperty = p;
    materialAssigned = true;
  }
  if (MaterialProperty* p = findProperty(conditions.surface_properties, materialNumber)) {
    materialProperty = p;
    materialAssigned = true;
  }
}

std::vector<int> Element::getNodeIds() const {
  std::vector<int> ids;
  ids.reserve(nodes.size());
  // A null node gives 0, so that positions still match the local order.
  for (const Node* node : nodes) ids.push_back(node != nullptr ? node->id : 0);
  return ids;
}

std::string Element::toString() const {
  std::string text = "Element ID = " + std::to_string(id) + ": ";
  for (const Node* node : nodes) {
    // The last id appended may overshoot: 98 characters plus "1234, " make 104, which the resize
    // below cuts to 99, even inside a number.
    if (text.size() >= 99) break;
    text += std::to_string(node != nullptr ? node->id : 0);
    text += ", ";
  }
  if (text.size() > 99) text.resize(99);
  return text;
}

}  // namespace fem
