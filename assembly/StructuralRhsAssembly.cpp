// The load vector of a structural run: given displacements moved across
// (volume and plane stiffness), nodal loads, surface tractions and
// pressures integrated over their boundary faces, and the centrifugal load.
// A load that cannot reach the model is dropped as the solution requires,
// but never silently: every dropped record gets a check-log line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assembly/ContactPenalty.h"
#include "assembly/CylindricalConstraintPenalty.h"
#include "assembly/MatrixProfile.h"
#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralModel.h"
#include "assembly/StructuralScratchRecords.h"
#include "assembly/StructuralSurfaceLoads.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"

namespace matrix {

namespace {

// Subtracts K(r, c) g for every free row r and given column c of one element;
// K(r, c) gives the full symmetric entry.
template <class Entry>
void moveGivenAcross(const fem::Element& element, int n, const Entry& K, std::vector<double>& rhs) {
  double given[81];
  bool any = false;
  for (int c = 0; c < 3 * n; ++c) {
    given[c] = 0.0;
    bool isGiven = givenDisplacement(element.nodes[c / 3], c % 3, given[c]);
    any = any || (isGiven && given[c] != 0.0);
  }
  if (!any) return;
  const int dimension = static_cast<int>(rhs.size());
  for (int r = 0; r < 3 * n; ++r) {
    const int p = displacementEquation(element.nodes[r / 3], r % 3);
    if (p < 1 || p > dimension) continue;
    for (int c = 0; c < 3 * n; ++c)
      if (given[c] != 0.0) rhs[static_cast<std::size_t>(p - 1)] -= K(r, c) * given[c];
  }
}

bool allNodes(const fem::Element& element, int n) {
  if (element.no_nodes() < n) return false;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return false;
  return true;
}

// Adds force component k to the node's unknown; false when it has none.
bool addToUnknown(const fem::Node* node, int k, double force, std::vector<double>& rhs) {
  const int e = displacementEquation(node, k);
  if (e < 1 || e > static_cast<int>(rhs.size())) return false;
  rhs[static_cast<std::size_t>(e - 1)] += force;
  return true;
}

void addNodalLoads(fem::Mesh* mesh, std::vector<double>& rhs) {
  static const char* const kAxes[3] = {"FX", "FY", "FZ"};
  for (const config::STRUCTURAL_NODAL_LOAD& load : conditions.structural_input.STRUCTURAL_NODAL_LOADS) {
    fem::NodeSet* nodes = mesh->nodeSet.get();
    const int at = nodes != nullptr && nodes->no_nodes > 0 ? nodes->findNode(0, nodes->no_nodes - 1, load.NODE_ID) : -1;
    if (at < 0 || nodes->nodes[at].id != load.NODE_ID) {
      utility::warn("STRUCTURAL_NODAL_LOAD node " + std::to_string(load.NODE_ID) +
                    ": dropped, the node is not in the mesh");
      continue;
    }
    const fem::Node* node = &nodes->nodes[at];
    const double forces[3] = {load.FX, load.FY, load.FZ};
    for (int k = 0; k < 3; ++k) {
      if (forces[k] == 0.0 || addToUnknown(node, k, forces[k], rhs)) continue;
      double g = 0.0;
      // A load on a given component goes into the support's reaction; one on
      // a node no element stiffens reaches nothing at all.
      char text[160];
      std::snprintf(text, sizeof text,
                    "STRUCTURAL_NODAL_LOAD node %d: %s = % .6e dropped, the displacement component is %s",
                    load.NODE_ID, kAxes[k], forces[k],
                    givenDisplacement(node, k, g) ? "given" : "not an unknown of the model");
      if (givenDisplacement(node, k, g))
        utility::Checker::printCheck("%s\n", text);
      else
        utility::warn(text);
    }
  }
}

// A load whose surface group no boundary face carries adds nothing: the user
// is told, as for thermal conditions that match nothing.
void warnUnmatchedSurfaceLoad(const char* kind, int group, const SurfaceLoadSum& sum) {
  if (sum.matched == 0 && sum.dropped == 0)
    utility::warn(std::string("structural surface ") + kind + " (SMAT " + std::to_string(group) +
                  ") applies to no face of the mesh");
}

void addSurfaceLoads(fem::Mesh* mesh, std::vector<double>& rhs) {
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  if (input.STRUCTURAL_SURFACE_TRACTIONS.empty() && input.STRUCTURAL_SURFACE_PRESSURES.empty()) return;
  const StructuralSurfaceLoads loads(mesh);
  const auto addForce = [&rhs](const fem::Node* node, int k, double force) { addToUnknown(node, k, force, rhs); };
  for (const config::STRUCTURAL_SURFACE_TRACTION& load : input.STRUCTURAL_SURFACE_TRACTIONS) {
    const SurfaceLoadSum sum =
        loads.integrate(load.SMAT_ID, StructuralSurfaceLoads::constantTraction(load.TX, load.TY, load.TZ), addForce);
    utility::Checker::printCheck(
        "STRUCTURAL_SURFACE_TRACTION SMAT=%d: matched boundary faces=%d, total=(% .6e,% .6e,% .6e)\n", load.SMAT_ID,
        sum.matched, sum.total[0], sum.total[1], sum.total[2]);
    logDroppedSurfaceLoad("STRUCTURAL_SURFACE_TRACTION", load.SMAT_ID, sum.dropped);
    warnUnmatchedSurfaceLoad("traction", load.SMAT_ID, sum);
  }
  for (const config::STRUCTURAL_SURFACE_PRESSURE& load : input.STRUCTURAL_SURFACE_PRESSURES) {
    const SurfaceLoadSum sum = loads.integrate(load.SMAT_ID, StructuralSurfaceLoads::pressure(load.PRESSURE), addForce);
    utility::Checker::printCheck(
        "STRUCTURAL_SURFACE_PRESSURE SMAT=%d: matched boundary faces=%d, pressure=% .6e, total=(% .6e,% .6e,% .6e)\n",
        load.SMAT_ID, sum.matched, load.PRESSURE, sum.total[0], sum.total[1], sum.total[2]);
    logDroppedSurfaceLoad("STRUCTURAL_SURFACE_PRESSURE", load.SMAT_ID, sum.dropped);
    warnUnmatchedSurfaceLoad("pressure", load.SMAT_ID, sum);
  }
}

}  // namespace

std::optional<std::vector<double>> MatrixProfile::assembleRhsVectorStructural() {
  std::vector<double> rhs(static_cast<std::size_t>(n), 0.0);
  fem::Mesh* mesh = conditions.mesh;
  if (mesh == nullptr || !mesh->elementSet) return rhs;
  fem::ElementSet* elements = mesh->elementSet.get();
  const bool planeModel = isStructural2DModel(elements);

  if (!forEachStiffnessRecord(elements, [&](const fem::VolumeElement& element, const double* Ke) {
        const int nodes = element.elementType->no_nodes;
        if (!allNodes(element, nodes)) return;
        moveGivenAcross(element, nodes, [Ke](int r, int c) { return r >= c ? Ke[r * (r + 1) / 2 + c] : Ke[c * (c + 1) / 2 + r]; }, rhs);
      }))
    return std::nullopt;
  if (planeModel) {
    std::vector<double> K;
    for (fem::SurfaceElement& element : elements->surfaceElements) {
      if (!isPlaneElement(element) || !computeSurface2DKe(&element, K)) continue;
      const int nodes = element.elementType->no_nodes;
      if (!allNodes(element, nodes)) continue;
      const std::size_t m = static_cast<std::size_t>(3 * nodes);
      moveGivenAcross(element, nodes, [&K, m](int r, int c) { return K[m * r + c]; }, rhs);
    }
  }
  addCylindricalConstraintPenaltiesToRhs(rhs);
  // The right-hand sides of cylindrical constraint penalties join here.

  addNodalLoads(mesh, rhs);
  addSurfaceLoads(mesh, rhs);

  const config::CENTRIFUGAL_LOAD& load = conditions.structural_input.centrifugal_load;
  if (load.ENABLED != 0) {
    if (!forEachCentrifugalRecord(elements, [&](const fem::VolumeElement& element, const double* f) {
          const int nodes = element.elementType->no_nodes;
          for (int i = 0; i < nodes && i < element.no_nodes(); ++i)
            for (int k = 0; k < 3; ++k) addToUnknown(element.nodes[i], k, f[3 * i + k], rhs);
        }))
      return std::nullopt;
    if (planeModel) {
      std::vector<double> f;
      for (const fem::SurfaceElement& element : elements->surfaceElements) {
        if (!computePlaneCentrifugalRhs(element, load.OMEGA.data(), load.AXIS_POINT.data(), f)) continue;
        for (std::size_t r = 0; r < f.size(); ++r) addToUnknown(element.nodes[r / 3], static_cast<int>(r % 3), f[r], rhs);
      }
    }
  }
  addContactPenaltyToRhs(rhs);
  return rhs;
}

}  // namespace matrix
