#pragma once
// A plane model for the vibration links' targets: eight nodes on a circle
// of radius 0.1 about the origin (ids 1..8, free x and y unknowns 2i-1 and
// 2i) joined by two-node boundary segments, nodes 1-2-3 of surface
// property 5 and nodes 5-6-7 of property 6 (two teeth).
#include <cmath>
#include <memory>

#include "core/elements/ElementType.h"
#include "core/elements/Potential.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Mesh.h"

namespace fuzzsupport {

inline std::unique_ptr<fem::Mesh> planeRing() {
  const int count = 8;
  auto mesh = std::make_unique<fem::Mesh>();
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(count));
  fem::NodeSet& nodes = *mesh->nodeSet;
  nodes.nodes = std::make_unique<fem::Node[]>(count);
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * std::acos(-1.0) * i / count;
    fem::Node& node = nodes.nodes[i];
    node.initialize(i + 1, 0.1 * std::cos(angle), 0.1 * std::sin(angle), 0.0);
    node.potential = std::make_unique<fem::Potential>();
    node.potential->variables.emplace_back(2 * i + 1, fem::Variable::DISPLACEMENT_X_UNKNOWN, 0.0);
    node.potential->variables.emplace_back(2 * i + 2, fem::Variable::DISPLACEMENT_Y_UNKNOWN, 0.0);
  }
  const int segments[4][3] = {{1, 2, 5}, {2, 3, 5}, {5, 6, 6}, {6, 7, 6}};
  mesh->setElementSet(std::make_unique<fem::ElementSet>(0, 4));
  for (int k = 0; k < 4; ++k) {
    fem::SurfaceElement& element = mesh->elementSet->surfaceElements[k];
    element.id = k + 1;
    element.elementType = &fem::SurfaceElementType::LINE_N2E1;
    element.materialNumber = segments[k][2];
    element.nodes = {&nodes.nodes[segments[k][0] - 1], &nodes.nodes[segments[k][1] - 1]};
  }
  mesh->no_nodes = count;
  mesh->no_volumeElements = 0;
  mesh->no_surfaceElements = 4;
  return mesh;
}

}  // namespace fuzzsupport
