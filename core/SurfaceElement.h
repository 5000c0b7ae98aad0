#pragma once
#include "core/Element.h"

namespace fem {

// A surface element (line, quadrilateral, triangle).
class SurfaceElement : public Element {
 public:
  SurfaceElement() = default;
  SurfaceElement(int elementId, std::vector<Node*> elementNodes)
      : Element(elementId, std::move(elementNodes)) {}
  explicit SurfaceElement(ElementType* type) : Element(type) {}
};

}  // namespace fem
