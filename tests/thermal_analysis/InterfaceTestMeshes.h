#pragma once
// Boxes cut into regions for the interface tests: each element takes the
// material of the region its centroid lies in.
#include <functional>
#include <memory>

#include "MeshBuilders.h"
#include "core/mesh/Node.h"

namespace interfacetests {

inline void centroid(const fem::Element& element, double c[3]) {
  c[0] = c[1] = c[2] = 0.0;
  for (const fem::Node* node : element.nodes) {
    c[0] += node->x;
    c[1] += node->y;
    c[2] += node->z;
  }
  for (int k = 0; k < 3; ++k) c[k] /= static_cast<double>(element.nodes.size());
}

// Sets every volume element's material from its centroid.
inline void assignRegions(fem::Mesh& mesh, const std::function<int(const double*)>& materialAt) {
  for (fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    double c[3];
    centroid(element, c);
    element.materialNumber = materialAt(c);
  }
}

// The box cut at x = cut: material 1 below, 2 above.
inline std::unique_ptr<fem::Mesh> twoBlocks(const meshbuilders::Box& box, double cut) {
  std::unique_ptr<fem::Mesh> mesh = meshbuilders::buildBox(box);
  assignRegions(*mesh, [cut](const double* c) { return c[0] < cut ? 1 : 2; });
  return mesh;
}

}  // namespace interfacetests
