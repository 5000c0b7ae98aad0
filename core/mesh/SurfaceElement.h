#pragma once
#include "core/mesh/Element.h"

namespace fem {

class SurfaceElementType;

// A surface element (line, quadrilateral, triangle).
class SurfaceElement : public Element {
 public:
  SurfaceElement() = default;
  SurfaceElement(int elementId, std::vector<Node*> elementNodes)
      : Element(elementId, std::move(elementNodes)) {}
  explicit SurfaceElement(ElementType* type) : Element(type) {}

  // The element's type as a surface catalogue entry, or null.
  SurfaceElementType* surfaceType() const;
};

}  // namespace fem
