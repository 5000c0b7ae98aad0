#pragma once
#include <vector>

#include "core/mesh/SurfaceElement.h"
#include "core/mesh/VolumeElement.h"

namespace fem {

// The elements of a mesh by value in two arrays, allocated once with their
// final counts; the readers fill the default-constructed entries in place.
// Other code keeps pointers to elements, so the arrays must not be resized.
class ElementSet {
 public:
  ElementSet(int volumeCount, int surfaceCount)
      : volumeElements(volumeCount > 0 ? volumeCount : 0),
        surfaceElements(surfaceCount > 0 ? surfaceCount : 0) {}
  ElementSet(const ElementSet&) = delete;
  ElementSet& operator=(const ElementSet&) = delete;

  int no_volumeElements() const { return static_cast<int>(volumeElements.size()); }
  int no_surfaceElements() const { return static_cast<int>(surfaceElements.size()); }

  std::vector<VolumeElement> volumeElements;
  std::vector<SurfaceElement> surfaceElements;
};

}  // namespace fem
