#pragma once
// Single-element meshes of every catalogue type for the format tests. The
// nodes stand at the type's local node coordinates mapped by one affine map
// of positive determinant, so each element's true size is the reference
// size times that determinant.
#include <memory>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"

namespace formatstest {

struct TypeCase {
  fem::ElementType* type;
  bool volume;
  int dims;               // local coordinates per node (3, 2; 1 for the line)
  double referenceSize;   // volume, area or length in local coordinates
};

inline std::vector<TypeCase> allTypes() {
  using V = fem::VolumeElementType;
  using S = fem::SurfaceElementType;
  fem::ElementType::initializeElementType();
  return {
      {&V::HEXA_N8E12, true, 3, 8.0},      {&V::HEXA_N20E12, true, 3, 8.0},
      {&V::HEXA_N20E36, true, 3, 8.0},     {&V::HEXA_N27E54, true, 3, 8.0},
      {&V::PRISM_N6E9, true, 3, 1.0},      {&V::PRISM_N15E9, true, 3, 1.0},
      {&V::TETRA_N4E6, true, 3, 1.0 / 6},  {&V::TETRA_N10E6, true, 3, 1.0 / 6},
      {&V::PYRAMID_N5E8, true, 3, 4.0 / 3}, {&V::PYRAMID_N13E8, true, 3, 4.0 / 3},
      {&S::LINE_N2E1, false, 1, 2.0},      {&S::QUAD_N4E4, false, 2, 4.0},
      {&S::QUAD_N8E4, false, 2, 4.0},      {&S::QUAD_N8E10, false, 2, 4.0},
      {&S::QUAD_N9E12, false, 2, 4.0},     {&S::TRIANGLE_N3E3, false, 2, 0.5},
      {&S::TRIANGLE_N6E3, false, 2, 0.5},
  };
}

// x = A xi + b; A upper triangular with diagonal 0.5, 0.25, 0.125.
constexpr double kA[3][3] = {{0.5, 0.1, 0.05}, {0.0, 0.25, 0.02}, {0.0, 0.0, 0.125}};
constexpr double kB[3] = {1.0, -2.0, 0.5};

// Measure of the mapped element: volume, area or length.
inline double mappedSize(const TypeCase& c) {
  if (c.dims == 3) return c.referenceSize * kA[0][0] * kA[1][1] * kA[2][2];
  if (c.dims == 2) return c.referenceSize * kA[0][0] * kA[1][1];
  return c.referenceSize * kA[0][0];
}

// One element of the type; node ids 10, 13, 16, ... are stored in descending
// order so that readers must sort them. Element id 7, property number 5.
inline std::unique_ptr<fem::Mesh> singleElementMesh(const TypeCase& c, int elementId = 7) {
  const int n = c.type->no_nodes;
  auto mesh = std::make_unique<fem::Mesh>();
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(n));
  mesh->nodeSet->nodes = std::make_unique<fem::Node[]>(n);
  mesh->setElementSet(std::make_unique<fem::ElementSet>(c.volume ? 1 : 0, c.volume ? 0 : 1));
  std::vector<fem::Node*> nodes(n);
  for (int i = 0; i < n; ++i) {
    double xi[3] = {0.0, 0.0, 0.0};
    if (c.dims == 1) xi[0] = i == 0 ? -1.0 : 1.0;
    else
      for (int d = 0; d < c.dims; ++d) xi[d] = c.type->nodeLocalCoordinates[c.dims * i + d];
    double x[3];
    for (int r = 0; r < 3; ++r) x[r] = kB[r] + kA[r][0] * xi[0] + kA[r][1] * xi[1] + kA[r][2] * xi[2];
    fem::Node& node = mesh->nodeSet->nodes[n - 1 - i];
    node.initialize(10 + 3 * i, x[0], x[1], x[2]);
    nodes[i] = &node;
  }
  fem::Element& e = c.volume ? static_cast<fem::Element&>(mesh->elementSet->volumeElements[0])
                             : static_cast<fem::Element&>(mesh->elementSet->surfaceElements[0]);
  e.id = elementId;
  e.elementType = c.type;
  e.materialNumber = 5;
  e.nodes = nodes;
  mesh->no_nodes = n;
  mesh->no_volumeElements = c.volume ? 1 : 0;
  mesh->no_surfaceElements = c.volume ? 0 : 1;
  return mesh;
}

}  // namespace formatstest
