#pragma once
// Two concentric annular sectors about the z axis with a radial gap
// between them, for the gap coupling tests: the inner one (material 1)
// from r1 to r2, the outer one (material 2) from r3 to r4, both over the
// angles theta0 .. theta0 + sweep and 0 <= z <= length. Surface elements
// name the four cylindrical faces: 11 at r1, 12 at r2, 13 at r3, 14 at r4.
#include <cmath>
#include <memory>
#include <vector>

#include "../assembly/ScalarProblems.h"

namespace gapannuli {

struct Annuli {
  double r1 = 1.0, r2 = 1.2, r3 = 1.22, r4 = 1.5;
  double length = 0.1;
  double theta0 = 0.0, sweep = 0.4;
  int radialCells = 4, angularCells = 8;
};

inline void appendSector(const Annuli& a, double inner, double outer, int firstId, int material, int innerGroup,
                         int outerGroup, std::vector<meshbuilders::NodeSpec>& nodes,
                         std::vector<meshbuilders::ElementSpec>& volumes,
                         std::vector<meshbuilders::ElementSpec>& surfaces) {
  meshbuilders::Box box;
  box.nx = a.radialCells;
  box.ny = a.angularCells;
  box.nz = 1;
  box.lx = outer - inner;
  box.lz = a.length;
  box.firstId = firstId;
  std::unique_ptr<fem::Mesh> mesh =
      scalarproblems::boxWithFaces(box, {{0, 0.0, innerGroup}, {0, outer - inner, outerGroup}});
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& n = mesh->nodeSet->nodes[i];
    const double r = inner + n.x, theta = a.theta0 + n.y * a.sweep;
    nodes.push_back({n.id, r * std::cos(theta), r * std::sin(theta), n.z});
  }
  for (const fem::VolumeElement& e : mesh->elementSet->volumeElements)
    volumes.push_back({e.elementType, e.getNodeIds(), material});
  for (const fem::SurfaceElement& e : mesh->elementSet->surfaceElements)
    surfaces.push_back({e.elementType, e.getNodeIds(), e.materialNumber});
}

inline std::unique_ptr<fem::Mesh> buildAnnuli(const Annuli& a) {
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> volumes, surfaces;
  appendSector(a, a.r1, a.r2, 1, 1, 11, 12, nodes, volumes, surfaces);
  appendSector(a, a.r3, a.r4, 100001, 2, 13, 14, nodes, volumes, surfaces);
  return meshbuilders::buildMesh(nodes, volumes, surfaces);
}

}  // namespace gapannuli
