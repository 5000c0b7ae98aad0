#include "core/mesh/InsideOutElements.h"

#include <cmath>
#include <map>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/JacobianCheck.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/VolumeElement.h"

namespace fem {

namespace {

// The local numbering of a type's mirror image in the plane xi = eta, which
// maps every reference element (hexahedron, prism, tetrahedron, pyramid)
// onto itself: entry k is the node whose local place is node k's mirrored.
// Empty when the type's places do not give one.
std::vector<int> mirrorNumbering(const ElementType& type) {
  const int n = type.no_nodes;
  const double* place = type.nodeLocalCoordinates;
  if (place == nullptr || n <= 0) return {};
  std::vector<int> mirror(n, -1);
  for (int k = 0; k < n; ++k) {
    const double* p = place + 3 * k;
    for (int j = 0; j < n && mirror[k] < 0; ++j) {
      const double* q = place + 3 * j;
      if (std::fabs(q[0] - p[1]) < 1e-12 && std::fabs(q[1] - p[0]) < 1e-12 && std::fabs(q[2] - p[2]) < 1e-12)
        mirror[k] = j;
    }
    if (mirror[k] < 0) return {};
  }
  return mirror;
}

}  // namespace

int renumberInsideOutElements(Mesh& mesh, VolumeJacobianVerdicts* verdicts) {
  if (verdicts != nullptr) *verdicts = VolumeJacobianVerdicts();
  if (!mesh.elementSet) return 0;
  std::map<const ElementType*, std::vector<int>> mirrors;
  JacobianChecker checker;  // the rule's lanes taken once for the pass
  int renumbered = 0;
  for (VolumeElement& element : mesh.elementSet->volumeElements) {
    if (element.elementType == nullptr || element.no_nodes() < element.elementType->no_nodes) {
      if (verdicts != nullptr) verdicts->add(checker(element));
      continue;
    }
    const JacobianCheck check = checker(element);
    const std::vector<int>* mirror = nullptr;
    if (check.state == JacobianState::INVERTED) {
      auto known = mirrors.find(element.elementType);
      if (known == mirrors.end())
        known = mirrors.emplace(element.elementType, mirrorNumbering(*element.elementType)).first;
      mirror = &known->second;
    }
    if (mirror == nullptr || mirror->empty()) {
      if (verdicts != nullptr) verdicts->add(check);
      continue;
    }
    std::vector<Node*> nodes = element.nodes;
    for (std::size_t k = 0; k < mirror->size(); ++k) nodes[k] = element.nodes[(*mirror)[k]];
    element.nodes = std::move(nodes);
    ++renumbered;
    // The mirror image is judged afresh.
    if (verdicts != nullptr) verdicts->add(checker(element));
  }
  if (renumbered > 0) mesh.nodesOrElementsChanged();
  return renumbered;
}

}  // namespace fem
