/*
 * Runs the static initialization of the volume element types, then the surface element types.
 */
#include "core/ElementType.h"

#include "core/SurfaceElementType.h"
#include "core/VolumeElementType.h"

namespace fem {

void ElementType::initializeElementType() {
  VolumeElementType::initializeElementType();
  SurfaceElementType::initializeElementType();
}

}  // namespace fem
