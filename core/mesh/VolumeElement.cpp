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

SurfaceElementType* VolumeElement::setSurfaceNodes(Node** out, int face, FACE_DIRECTION direction,
                                                   int rotation) const {
  const VolumeElementType* type = volumeType();
  if (type == nullptr || face < 0 || face >= type->no_surfaces) return nullptr;
  SurfaceElementType* faceType = type->surfaceElementTypes[face];
  if (faceType == nullptr) return nullptr;
  const std::uint16_t* list =
      (direction == OUTWARD ? type->outwardSurfaceNodes : type->inwardSurfaceNodes)[face];
  const int m = faceType->no_nodes;
  if (m <= 0) return faceType;
  const int n = no_nodes();
  // The start taken modulo m once: every face of every element comes here.
  const int start = (rotation % m + m) % m;
  for (int j = 0, at = start; j < m; ++j, at = at + 1 < m ? at + 1 : 0) {
    const int local = list[at] - 1;
    out[j] = local >= 0 && local < n ? nodes[local] : nullptr;
  }
  return faceType;
}

}  // namespace fem
