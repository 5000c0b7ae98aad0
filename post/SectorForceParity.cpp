/*
 * Splits complex forces into half the sum and half the difference of themselves and their mirror
 * image. The constructor maps the displacement unknowns both ways: split gathers the forces into
 * loads per node with one map and scatters the halves back with the other. The maps are filled
 * once, so the mesh's unknowns must be numbered before the object is built.
 */
#include "post/SectorForceParity.h"

#include "core/config/Conditions.h"
#include "core/elements/Variable.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "post/ReducedDof.h"
#include "post/SectorLoadMirror.h"

namespace motor_nvh {

SectorForceParity::SectorForceParity(fem::Mesh& mesh) : mirror_(detectedSectorLoadMirror(conditions, mesh)) {
  // Without nodes the maps stay empty, and split then puts every force in the symmetric part.
  if (!mesh.nodeSet || mesh.nodeSet->nodes == nullptr) return;
  static const fem::Variable::VARIABLE_TYPE kComponents[3] = {fem::Variable::DISPLACEMENT_X_UNKNOWN,
                                                              fem::Variable::DISPLACEMENT_Y_UNKNOWN,
                                                              fem::Variable::DISPLACEMENT_Z_UNKNOWN};
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    std::array<int, 3> indices{};
    for (int c = 0; c < 3; ++c) {
      const int dof = reducedDofId(node, kComponents[c]);
      // Ids count from 1; a component without an unknown keeps its 0.
      if (dof < 1) continue;
      byIndex_[dof - 1] = {node.id, c};
      indices[static_cast<std::size_t>(c)] = dof;
    }
    if (indices != std::array<int, 3>{}) indicesOf_[node.id] = indices;
  }
}

// Defined here, where SectorLoadMirror is a complete type, as the unique_ptr needs to delete it.
SectorForceParity::~SectorForceParity() = default;

void SectorForceParity::split(const std::map<int, std::complex<double>>& forces,
                              std::map<int, std::complex<double>>& symmetric,
                              std::map<int, std::complex<double>>& antisymmetric) const {
  // Emptied before forces is read, so neither output may be the same map as forces.
  symmetric.clear();
  antisymmetric.clear();
  // The mirror image is linear: the real and the imaginary parts apart.
  std::map<int, PointLoad> parts[2];
  for (const auto& [index, value] : forces) {
    const auto found = byIndex_.find(index);
    if (found == byIndex_.end()) {
      // An unknown of no node's displacement is no part of the field.
      symmetric[index] += value;
      continue;
    }
    for (int part = 0; part < 2; ++part) {
      PointLoad& load = parts[part][found->second.node_id];
      load.node_id = found->second.node_id;
      load.f[found->second.component] += part == 0 ? value.real() : value.imag();
    }
  }
  for (int part = 0; part < 2; ++part) {
    std::vector<PointLoad> loads;
    for (const auto& entry : parts[part]) loads.push_back(entry.second);
    const std::complex<double> unit = part == 0 ? std::complex<double>(1.0, 0.0) : std::complex<double>(0.0, 1.0);
    const auto add = [&](const PointLoad& load, double sign) {
      const auto indices = indicesOf_.find(load.node_id);
      if (indices == indicesOf_.end()) return;
      for (std::size_t c = 0; c < 3; ++c) {
        const int dof = indices->second[c];
        // A mirrored force on a component without an unknown is dropped here.
        if (dof < 1 || load.f[c] == 0.0) continue;
        symmetric[dof - 1] += 0.5 * load.f[c] * unit;
        antisymmetric[dof - 1] += 0.5 * sign * load.f[c] * unit;
      }
    };
    for (const PointLoad& load : loads) add(load, 1.0);
    // With 4 at an unknown and a mirrored 2, the symmetric part is 2 + 1 = 3 and the antisymmetric
    // 2 - 1 = 1; the mirrored halves cancel in the sum, which stays 4.
    for (const PointLoad& load : mirror_->mirrored(loads)) add(load, -1.0);
  }
}

}  // namespace motor_nvh
