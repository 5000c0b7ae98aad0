#include "core/mesh/VolumeElement.h"

#include "core/elements/VolumeElementType.h"

namespace fem {

const VolumeElementType* VolumeElement::volumeType() const {
  // Only a volume catalogue entry has faces; compare by address.
  if (elementType == nullptr) return nullptr;
  const int typeId = elementType->id;
  if (typeId < 0 || typeId >= VolumeElementType::no_volumeElementTypes ||
      VolumeElementType::volumeElementTypeSet[typeId] != elementType)
    return nullptr;
  return static_cast<const VolumeElementType*>(elementType);
}

int VolumeElement::no_faces() const {
  const VolumeElementType* type = volumeType();
  return type != nullptr ? type->no_surfaces : 0;
}

namespace {

// The m nodes a face's list names (1-based local numbers), from position
// start round the list; a number the element lacks gives null.
void fillFaceNodes(const std::vector<Node*>& nodes, const std::uint16_t* list, int m, int start, Node** out) {
  const int n = static_cast<int>(nodes.size());
  for (int j = 0, at = start; j < m; ++j, at = at + 1 < m ? at + 1 : 0) {
    const int local = list[at] - 1;
    out[j] = local >= 0 && local < n ? nodes[static_cast<std::size_t>(local)] : nullptr;
  }
}

}  // namespace

SurfaceElementType* VolumeElement::setSurfaceNodes(Node** out, int face, FACE_DIRECTION direction,
                                                   int rotation) const {
  const VolumeElementType* type = volumeType();
  if (type == nullptr || face < 0 || face >= type->no_surfaces) return nullptr;
  SurfaceElementType* faceType = type->surfaceElementTypes[face];
  if (faceType == nullptr) return nullptr;
  const int m = faceType->no_nodes;
  if (m <= 0) return faceType;
  const std::uint16_t* list =
      (direction == OUTWARD ? type->outwardSurfaceNodes : type->inwardSurfaceNodes)[face];
  // The start taken modulo m once: every face of every element comes here.
  fillFaceNodes(nodes, list, m, (rotation % m + m) % m, out);
  return faceType;
}

SurfaceElementType* VolumeElement::outwardFaceNodes(const VolumeElementType& type, int face, Node** out) const {
  if (face < 0 || face >= type.no_surfaces) return nullptr;
  SurfaceElementType* faceType = type.surfaceElementTypes[face];
  if (faceType == nullptr) return nullptr;
  fillFaceNodes(nodes, type.outwardSurfaceNodes[face], faceType->no_nodes, 0, out);
  return faceType;
}

}  // namespace fem
