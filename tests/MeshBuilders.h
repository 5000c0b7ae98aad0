#pragma once
// Small meshes for the tests: a mesh from listed nodes and elements, and
// boxes of nx x ny x nz cells as hexahedra, or each cell split into six
// tetrahedra or two prisms (the same split in every cell, so neighbouring
// cells share whole faces).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"

namespace meshbuilders {

struct NodeSpec {
  int id;
  double x, y, z;
};

struct ElementSpec {
  fem::ElementType* type;
  std::vector<int> nodeIds;  // in the type's local order
  int materialNumber = 1;
  int id = 0;  // 0: numbered 1, 2, ... (surface elements after the volume elements)
};

// Nodes may come in any order; they are sorted like a reader sorts them.
// Elements are left unbound.
inline std::unique_ptr<fem::Mesh> buildMesh(const std::vector<NodeSpec>& nodes,
                                            const std::vector<ElementSpec>& volumes,
                                            const std::vector<ElementSpec>& surfaces = {}) {
  fem::ElementType::initializeElementType();
  auto mesh = std::make_unique<fem::Mesh>();
  const int n = static_cast<int>(nodes.size());
  mesh->setNodeSet(std::make_unique<fem::NodeSet>(n));
  mesh->nodeSet->nodes = std::make_unique<fem::Node[]>(nodes.size());
  for (int i = 0; i < n; ++i)
    mesh->nodeSet->nodes[i].initialize(nodes[i].id, nodes[i].x, nodes[i].y, nodes[i].z);
  mesh->nodeSet->sortNodes();
  mesh->no_nodes = n;

  mesh->setElementSet(std::make_unique<fem::ElementSet>(static_cast<int>(volumes.size()),
                                                       static_cast<int>(surfaces.size())));
  mesh->no_volumeElements = static_cast<int>(volumes.size());
  mesh->no_surfaceElements = static_cast<int>(surfaces.size());
  int nextId = 1;
  const auto fill = [&](fem::Element& element, const ElementSpec& spec) {
    element.id = spec.id != 0 ? spec.id : nextId;
    ++nextId;
    element.elementType = spec.type;
    element.materialNumber = spec.materialNumber;
    for (int id : spec.nodeIds) {
      const int at = mesh->nodeSet->findNode(0, n - 1, id);
      if (at < 0 || mesh->nodeSet->nodes[at].id != id)
        throw std::invalid_argument("no node " + std::to_string(id));
      element.nodes.push_back(&mesh->nodeSet->nodes[at]);
    }
  };
  for (std::size_t i = 0; i < volumes.size(); ++i) fill(mesh->elementSet->volumeElements[i], volumes[i]);
  for (std::size_t i = 0; i < surfaces.size(); ++i) fill(mesh->elementSet->surfaceElements[i], surfaces[i]);
  return mesh;
}

enum class Cells { Hexahedra, Tetrahedra, Prisms };

struct Box {
  int nx = 1, ny = 1, nz = 1;
  double lx = 1.0, ly = 1.0, lz = 1.0;
  Cells cells = Cells::Hexahedra;
  int firstId = 1;  // node ids firstId, firstId + idStep, ...
  int idStep = 1;

  int nodeId(int i, int j, int k) const { return firstId + idStep * (i + (nx + 1) * (j + (ny + 1) * k)); }
  int nodeCount() const { return (nx + 1) * (ny + 1) * (nz + 1); }
  double volume() const { return lx * ly * lz; }
  double surfaceArea() const { return 2.0 * (lx * ly + ly * lz + lz * lx); }
  // Grid nodes on the outer surface.
  int boundaryNodeCount() const { return nodeCount() - (nx - 1) * (ny - 1) * (nz - 1); }
  // Faces on the outer surface: quadrilaterals split into two triangles where
  // the cells are.
  int boundaryFaceCount() const {
    const int xy = nx * ny, yz = ny * nz, zx = nz * nx;
    switch (cells) {
      case Cells::Hexahedra: return 2 * (xy + yz + zx);
      case Cells::Tetrahedra: return 4 * (xy + yz + zx);
      case Cells::Prisms: return 4 * xy + 2 * (yz + zx);
    }
    return 0;
  }
};

// Nodes on the (nx+1) x (ny+1) x (nz+1) grid of [0,lx] x [0,ly] x [0,lz],
// listed in reverse id order so that building sorts them.
inline std::unique_ptr<fem::Mesh> buildBox(const Box& box, int materialNumber = 1) {
  using V = fem::VolumeElementType;
  std::vector<NodeSpec> nodes;
  for (int k = box.nz; k >= 0; --k)
    for (int j = box.ny; j >= 0; --j)
      for (int i = box.nx; i >= 0; --i)
        nodes.push_back({box.nodeId(i, j, k), box.lx * i / box.nx, box.ly * j / box.ny, box.lz * k / box.nz});

  std::vector<ElementSpec> elements;
  for (int k = 0; k < box.nz; ++k)
    for (int j = 0; j < box.ny; ++j)
      for (int i = 0; i < box.nx; ++i) {
        // Cell corners in the hexahedron's local order: bottom counter-clockwise, then top.
        const int c[8] = {box.nodeId(i, j, k),         box.nodeId(i + 1, j, k),
                          box.nodeId(i + 1, j + 1, k), box.nodeId(i, j + 1, k),
                          box.nodeId(i, j, k + 1),     box.nodeId(i + 1, j, k + 1),
                          box.nodeId(i + 1, j + 1, k + 1), box.nodeId(i, j + 1, k + 1)};
        switch (box.cells) {
          case Cells::Hexahedra:
            elements.push_back({&V::HEXA_N8E12, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]}, materialNumber});
            break;
          case Cells::Prisms:
            elements.push_back({&V::PRISM_N6E9, {c[0], c[1], c[2], c[4], c[5], c[6]}, materialNumber});
            elements.push_back({&V::PRISM_N6E9, {c[0], c[2], c[3], c[4], c[6], c[7]}, materialNumber});
            break;
          case Cells::Tetrahedra: {
            // Six tetrahedra around the diagonal from corner (0,0,0) to (1,1,1):
            // origin, one step along a, one more along b, the far corner.
            const auto corner = [&](int dx, int dy, int dz) { return c[(dz ? 4 : 0) + (dy ? (dx ? 2 : 3) : (dx ? 1 : 0))]; };
            const int axes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
            for (int p = 0; p < 6; ++p) {
              int step[3] = {0, 0, 0};
              step[axes[p][0]] = 1;
              const int v1 = corner(step[0], step[1], step[2]);
              step[axes[p][1]] = 1;
              const int v2 = corner(step[0], step[1], step[2]);
              const int origin = corner(0, 0, 0), far = corner(1, 1, 1);
              // Odd axis orders are left-handed: swap two nodes to keep the volume positive.
              if (p < 3) elements.push_back({&V::TETRA_N4E6, {origin, v1, v2, far}, materialNumber});
              else elements.push_back({&V::TETRA_N4E6, {origin, v2, v1, far}, materialNumber});
            }
            break;
          }
        }
      }
  auto mesh = buildMesh(nodes, elements);
  return mesh;
}

// The unit cube [0,1]^3 as six pyramids, one on each face, apex at the
// centre: corner ids 1-8 in the hexahedron's local order, centre id 9.
inline std::unique_ptr<fem::Mesh> buildCubeOfPyramids(int materialNumber = 1) {
  fem::ElementType::initializeElementType();
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<NodeSpec> nodes;
  for (int i = 0; i < 8; ++i) nodes.push_back({i + 1, xyz[i][0], xyz[i][1], xyz[i][2]});
  nodes.push_back({9, 0.5, 0.5, 0.5});
  // A pyramid's base runs counter-clockwise seen from its apex: the cube
  // faces in their inward order.
  const auto& inward = fem::VolumeElementType::HEXA_N8E12.inwardSurfaceNodes;
  std::vector<ElementSpec> pyramids;
  for (int f = 0; f < 6; ++f)
    pyramids.push_back({&fem::VolumeElementType::PYRAMID_N5E8,
                        {9, inward[f][0], inward[f][1], inward[f][2], inward[f][3]}, materialNumber});
  return buildMesh(nodes, pyramids);
}

}  // namespace meshbuilders
