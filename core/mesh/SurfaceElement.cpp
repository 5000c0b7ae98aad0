#include "core/mesh/SurfaceElement.h"

#include "core/elements/SurfaceElementType.h"

namespace fem {

SurfaceElementType* SurfaceElement::surfaceType() const {
  // Volume and surface ids overlap: compare the catalogue entry by address.
  if (elementType == nullptr) return nullptr;
  const int typeId = elementType->id;
  if (typeId < 0 || typeId >= SurfaceElementType::no_surfaceElementTypes ||
      SurfaceElementType::surfaceElementTypeSet[typeId] != elementType)
    return nullptr;
  return static_cast<SurfaceElementType*>(elementType);
}

}  // namespace fem
