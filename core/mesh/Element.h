#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/elements/Object.h"

namespace fem {

class ElementType;
class MaterialProperty;
class Node;

// A mesh element: its nodes in the local order of its type, the catalogue
// type it belongs to, and the material it is bound to. Nodes and types are
// not owned; elements are stored by value in the arrays of an element set.
class Element : public Object {
 public:
  Element() = default;
  Element(int elementId, std::vector<Node*> elementNodes)
      : Object(elementId), nodes(std::move(elementNodes)) {}
  explicit Element(ElementType* type) : elementType(type) {}

  // Binds the property whose id equals materialNumber: the first match in
  // the volume properties, replaced by the first match in the surface
  // properties. Without a match the element stays unbound.
  void setMaterialProperty();

  int no_nodes() const { return static_cast<int>(nodes.size()); }

  // Ids of the nodes in local order.
  std::vector<int> getNodeIds() const;

  // "Element ID = %d: " followed by "%d, " per node id, cut to 99 characters.
  virtual std::string toString() const;

  std::vector<Node*> nodes;
  ElementType* elementType = nullptr;
  int materialNumber = 0;
  MaterialProperty* materialProperty = nullptr;
  bool materialAssigned = false;
};

}  // namespace fem
