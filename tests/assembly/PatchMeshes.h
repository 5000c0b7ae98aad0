#pragma once
// Patches of every volume element type for the patch tests: 2 x 2 x 2 boxes
// of hexahedra, prisms and tetrahedra (first or second order), a cube of
// pyramids and a single 27-node hexahedron, with the interior nodes moved so
// that no element stays a parallelepiped.
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "assembly/ScalarProblems.h"

namespace patchmeshes {

using fem::VolumeElementType;
using meshbuilders::Box;
using meshbuilders::Cells;

inline const int kCentreId = 1000;

inline bool onBoxSurface(const fem::Node& n, double l) {
  for (double c : {n.x, n.y, n.z})
    if (std::fabs(c) < 1e-12 || std::fabs(c - l) < 1e-12) return true;
  return false;
}

// Moves the nodes strictly inside the box so that no element stays a
// parallelepiped; boundary nodes keep their plane.
inline void shakeInterior(fem::Mesh& mesh, double l) {
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    fem::Node& n = mesh.nodeSet->nodes[i];
    if (onBoxSurface(n, l)) continue;
    n.x += 0.07 * l;
    n.y -= 0.05 * l;
    n.z += 0.04 * l;
  }
}

// A single 27-node hexahedron (its centre is its only interior node),
// mapped from the local cube with a non-affine twist of the faces.
inline std::unique_ptr<fem::Mesh> singleHexa27() {
  fem::ElementType::initializeElementType();
  const VolumeElementType& type = VolumeElementType::HEXA_N27E54;
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<int> ids;
  for (int l = 0; l < type.no_nodes; ++l) {
    const double* p = type.nodeLocalCoordinates + 3 * l;
    const double x = 1.0 + p[0] + 0.1 * p[1] * p[2];
    const double y = 2.0 + 1.2 * p[1] + 0.1 * p[0] * p[0];
    const double z = -1.0 + 0.9 * p[2] + 0.05 * p[0] * p[1];
    const bool centre = p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0;
    const int id = centre ? kCentreId : l + 1;
    nodes.push_back({id, x, y, z});
    ids.push_back(id);
  }
  return meshbuilders::buildMesh(nodes, {{&VolumeElementType::HEXA_N27E54, ids}});
}

struct PatchCase {
  const char* name;
  std::function<std::unique_ptr<fem::Mesh>()> make;
  bool boxed;  // boundary = the unit-box surface; otherwise every node but the local centre
};

inline void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

inline std::unique_ptr<fem::Mesh> box(Cells cells, bool secondOrder) {
  Box b;
  b.nx = b.ny = b.nz = 2;
  b.cells = cells;
  auto mesh = scalarproblems::boxWithFaces(b, {}, secondOrder);
  shakeInterior(*mesh, 1.0);
  return mesh;
}

inline std::unique_ptr<fem::Mesh> pyramids(bool secondOrder) {
  auto mesh = meshbuilders::buildCubeOfPyramids();
  if (secondOrder) fem::SecondOrderMeshConverter::convert(mesh.get());
  shakeInterior(*mesh, 1.0);
  return mesh;
}

inline std::unique_ptr<fem::Mesh> retyped(std::unique_ptr<fem::Mesh> mesh, fem::ElementType* type) {
  for (fem::VolumeElement& e : mesh->elementSet->volumeElements) e.elementType = type;
  return mesh;
}

// One patch per volume element type; boxed: the boundary is the unit-box
// surface, otherwise every node but the local centre.
inline std::vector<PatchCase> everyVolumeType() {
  return {PatchCase{"HEXA_N8E12", [] { return box(Cells::Hexahedra, false); }, true},
        PatchCase{"HEXA_N20E12", [] { return box(Cells::Hexahedra, true); }, true},
        PatchCase{"HEXA_N20E36",
                  [] { return retyped(box(Cells::Hexahedra, true), &VolumeElementType::HEXA_N20E36); }, true},
        PatchCase{"HEXA_N27E54", [] { return singleHexa27(); }, false},
        PatchCase{"PRISM_N6E9", [] { return box(Cells::Prisms, false); }, true},
        PatchCase{"PRISM_N15E9", [] { return box(Cells::Prisms, true); }, true},
        PatchCase{"TETRA_N4E6", [] { return box(Cells::Tetrahedra, false); }, true},
        PatchCase{"TETRA_N10E6", [] { return box(Cells::Tetrahedra, true); }, true},
        PatchCase{"PYRAMID_N5E8", [] { return pyramids(false); }, true},
        PatchCase{"PYRAMID_N13E8", [] { return pyramids(true); }, true}};
}

}  // namespace patchmeshes
