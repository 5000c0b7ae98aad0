#pragma once
// Meshes for the modal tests whose nodes carry x, y, z displacement unknowns
// numbered 3i+1 .. 3i+3 (node i in stored order), so a shape vector maps onto
// them without an assembly.
#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "MeshBuilders.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace modaltest {

// Gives node i (in stored order) the unknowns 3i+1, 3i+2, 3i+3.
inline void numberDisplacements(fem::Mesh& mesh) {
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    auto& node = mesh.nodeSet->nodes[i];
    node.potential = std::make_unique<fem::Potential>();
    node.potential->setVariables(fem::Variable::DISPLACEMENT_X_UNKNOWN, 3 * i + 1, 1.0);
    node.potential->setVariables(fem::Variable::DISPLACEMENT_Y_UNKNOWN, 3 * i + 2, 1.0);
    node.potential->setVariables(fem::Variable::DISPLACEMENT_Z_UNKNOWN, 3 * i + 3, 1.0);
  }
}

// An annular sector of hexahedra between radii 1 and 2, angles 0 .. degrees,
// height 0.5: a box mesh bent around the z axis.
inline std::unique_ptr<fem::Mesh> annularSector(int nr, int nt, int nz, double degrees) {
  meshbuilders::Box box;
  box.nx = nr;
  box.ny = nt;
  box.nz = nz;
  auto mesh = meshbuilders::buildBox(box);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    auto& p = mesh->nodeSet->nodes[i];
    const double r = 1.0 + p.x, t = p.y * degrees * 3.14159265358979323846 / 180.0;
    p.x = r * std::cos(t);
    p.y = r * std::sin(t);
    p.z = 0.5 * p.z;
  }
  numberDisplacements(*mesh);
  return mesh;
}

// Nodes only at the given places, ids 1 .. count.
inline std::unique_ptr<fem::Mesh> nodesAt(const std::vector<Eigen::Vector3d>& places) {
  std::vector<meshbuilders::NodeSpec> nodes;
  for (size_t i = 0; i < places.size(); ++i)
    nodes.push_back({static_cast<int>(i) + 1, places[i][0], places[i][1], places[i][2]});
  auto mesh = meshbuilders::buildMesh(nodes, {});
  numberDisplacements(*mesh);
  return mesh;
}

// Nodes only, on a line along x, ids 1 .. count.
inline std::unique_ptr<fem::Mesh> nodesOnly(int count) {
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < count; ++i) nodes.push_back({i + 1, 1.0 + i, 0.0, 0.0});
  auto mesh = meshbuilders::buildMesh(nodes, {});
  numberDisplacements(*mesh);
  return mesh;
}

}  // namespace modaltest
