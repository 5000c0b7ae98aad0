// The displacement pattern of structural runs: every volume element and, in
// a plane model, every plane element couples the unknowns of its nodes; a
// node under a cylindrical penalty constraint couples its own x, y and z.
#include <set>

#include "assembly/MatrixProfile.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"

namespace matrix {

namespace {

// Gathers the element's unknown numbers in one list: each call receives the count so far and
// returns the new one, so the next node appends behind it. Nodes without a potential add nothing.
// Room for three more numbers is checked before each node, which keeps the writes inside the
// caller's array.
int elementUnknowns(const fem::Element& element, int* numbers) {
  int count = 0;
  for (const fem::Node* node : element.nodes) {
    if (node == nullptr || !node->potential) continue;
    if (count + 3 > MatrixProfile::MAX_STRUCTURAL_NUMBERS) break;
    count = node->potential->setStructuralUnknownDOFNumbers(count, numbers);
  }
  return count;
}

}  // namespace

// Runs after the displacement numbering, since it reads the numbers from the node potentials. Sets
// are first collected as pending and turned into the profile only at the end, so leftovers of an
// earlier pattern must be cleared.
void MatrixProfile::setGlobalMatrixProfileStructural(fem::ElementSet* elements) {
  pendingNumbers.clear();
  pendingEnds.clear();
  int numbers[MAX_STRUCTURAL_NUMBERS];
  if (elements != nullptr) {
    reserveSets(*elements, 3);
    for (const fem::VolumeElement& element : elements->volumeElements)
      putSymmetricNoInList(elementUnknowns(element, numbers), numbers);
    // The same two tests choose the plane elements in the stiffness assembly, so the entries it
    // adds have a place in the pattern.
    if (isStructural2DModel(elements))
      for (const fem::SurfaceElement& element : elements->surfaceElements)
        if (isPlaneElement(element)) putSymmetricNoInList(elementUnknowns(element, numbers), numbers);
  }

  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  const fem::Mesh* mesh = conditions.mesh;
  if ((!input.cyclic_sector_constraints.empty() || !input.radial_support_constraints.empty()) &&
      mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes) {
    // A set, so that a node named in both constraint lists, or twice in one, is put in only once.
    std::set<int> constrained;
    for (const auto& c : input.cyclic_sector_constraints) constrained.insert(c.node_id);
    for (const auto& c : input.radial_support_constraints) constrained.insert(c.node_id);
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh->nodeSet->nodes[i];
      if (constrained.count(node.id) == 0 || !node.potential) continue;
      const int count = node.potential->setStructuralUnknownDOFNumbers(0, numbers);
      putSymmetricNoInList(count, numbers);
    }
  }
  // Must stay last: a set put in after this call would not be part of the index built here.
  setProfileIndex();
}

}  // namespace matrix
