#pragma once
#include "core/elements/Object.h"

namespace fem {

class Node;
class SurfaceElementType;
class VolumeElement;

// One volume-element face still open during the boundary search. The id is
// the local face index within its element; nodes are the first four nodes
// of the face in outward order (corners first; unused entries null).
class Facet : public Object {
 public:
  Facet() = default;
  Facet(int face, Node* const* faceNodes, int count, SurfaceElementType* type,
        VolumeElement* element)
      : Object(face), surfaceElementType(type), volumeElement(element) {
    for (int i = 0; i < 4 && i < count; ++i) nodes[i] = faceNodes[i];
  }

  Node* nodes[4] = {nullptr, nullptr, nullptr, nullptr};
  SurfaceElementType* surfaceElementType = nullptr;
  VolumeElement* volumeElement = nullptr;
};

}  // namespace fem
