#pragma once
#include "core/mesh/Element.h"

namespace fem {

class SurfaceElementType;
class VolumeElementType;

// A volume element (hexahedron, prism, tetrahedron, pyramid).
class VolumeElement : public Element {
 public:
  // OUTWARD lists a face's nodes so that the right-hand-rule normal points
  // out of the element; any other value gives the inward order.
  enum FACE_DIRECTION { INWARD = 0, OUTWARD = 1 };

  VolumeElement() = default;
  explicit VolumeElement(int elementId) : Element(elementId, {}) {}
  VolumeElement(int elementId, std::vector<Node*> elementNodes)
      : Element(elementId, std::move(elementNodes)) {}
  explicit VolumeElement(ElementType* type) : Element(type) {}

  // Writes the M nodes of local face `face` to out[0..M-1], starting at
  // position `rotation` of the face's node list, and returns the face type.
  // Returns null (writing nothing) when the element has no volume type or
  // the face index is out of range. out must hold M pointers (at most 9).
  SurfaceElementType* setSurfaceNodes(Node** out, int face, FACE_DIRECTION direction,
                                      int rotation) const;

  // setSurfaceNodes(out, face, OUTWARD, 0) for a caller that holds the
  // element's volumeType() (not null) already: a walk over every face of
  // every element looks the type up once per element, not once per face.
  SurfaceElementType* outwardFaceNodes(const VolumeElementType& type, int face, Node** out) const;

  // The element's type as a volume catalogue entry, or null.
  const VolumeElementType* volumeType() const;
  // Face count of the element's volume type (0 without one).
  int no_faces() const;

  // Volume integrated by the element-matrix computation; 0 until then.
  double volume = 0.0;
};

}  // namespace fem
