/*
 * Finds parts of the model whose level nothing fixes and refuses the run, naming them. Both checks
 * group indices in a disjoint set, mark the roots that are held or floating, and report by root.
 * The first works on mesh topology: nodes are joined through elements and masters, and a part is
 * held by a node without a free unknown or by a film face. The second works on the assembled
 * coupled matrix: rows are joined through nonzero couplings, and a block floats when its row sums
 * vanish. It returns to the mesh only to put names to the floating blocks.
 */
#include "assembly/UnanchoredParts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/SourceFaces.h"
#include "core/config/Conditions.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/elements/Potential.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"
#include "linalg/DisjointSets.h"
#include "linalg/EquationNames.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

namespace {

// Tally of one loose part for the message; the set lists each material once, in ascending order.
struct Part {
  int elements = 0;
  std::set<int> materials;
};

// Index of a node in the mesh's node array, -1 for none.
class NodeIndex {
 public:
  // Reads the node array at once, so usableMesh must have passed; the array must stay in place
  // while the index lives.
  explicit NodeIndex(fem::Mesh* mesh)
      : first(mesh->nodeSet->nodes.get()), count(static_cast<std::size_t>(mesh->nodeSet->no_nodes)) {}
  std::ptrdiff_t operator()(const fem::Node* node) const {
    const std::ptrdiff_t at = node - first;
    return node != nullptr && at >= 0 && static_cast<std::size_t>(at) < count ? at : -1;
  }
  std::size_t size() const { return count; }

 private:
  fem::Node* const first;
  const std::size_t count;
};

// In the first check an unusable mesh ends the work silently; in the coupled check it only costs
// the mesh component names, as the matrix is still judged.
bool usableMesh(fem::Mesh* mesh) {
  return mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes && mesh->elementSet;
}

// The connected parts of the mesh: elements sharing a node, and nodes
// sharing one unknown (a master), belong to one part.
math::DisjointSets meshNodeParts(fem::Mesh* mesh, const NodeIndex& index) {
  math::DisjointSets parts(index.size());
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    // Joining neighbours in the list is enough to connect the whole element: indices 4, 7, none, 9
    // give the joins 4-7 and 7-9, since an unindexed node leaves previous as it was.
    std::ptrdiff_t previous = -1;
    for (const fem::Node* node : element.nodes) {
      const std::ptrdiff_t at = index(node);
      if (at < 0) continue;
      if (previous >= 0) parts.join(static_cast<std::size_t>(previous), static_cast<std::size_t>(at));
      previous = at;
      const std::ptrdiff_t master = index(node->master);
      if (master >= 0) parts.join(static_cast<std::size_t>(at), static_cast<std::size_t>(master));
    }
  }
  return parts;
}

// "material 1" or "materials 1, 2".
std::string materialsOf(const Part& part) {
  std::string text = part.materials.size() > 1 ? "materials" : "material";
  bool firstMaterial = true;
  for (const int material : part.materials) {
    text += (firstMaterial ? " " : ", ") + std::to_string(material);
    firstMaterial = false;
  }
  return text;
}

}  // namespace

// Marks single nodes first, then lifts the marks to part roots, then counts the elements of every
// part whose root has no mark.
void refuseUnanchoredParts(fem::Mesh* mesh) {
  if (!usableMesh(mesh)) return;
  const NodeIndex index(mesh);
  const std::size_t count = index.size();
  math::DisjointSets parts = meshNodeParts(mesh, index);
  std::vector<bool> anchored(count, false);
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
    for (const fem::Node* node : element.nodes) {
      const std::ptrdiff_t at = index(node);
      // A node without a free unknown holds a given value.
      if (at >= 0 && (!node->potential || node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN) == nullptr))
        anchored[static_cast<std::size_t>(at)] = true;
    }
  // A film ties its faces to the ambient value.
  if (conditions.ANALYSIS_TYPE == 1 && conditions.potential_source_set) {
    // Films count only in thermal runs, and only with a coefficient above zero; the negated
    // comparison also drops a NaN.
    SourceFaces faces(mesh);
    for (const auto& source : conditions.potential_source_set->sources) {
      if (!source || source->sourceType != fem::PotentialSource::CONVECTION || !(source->value > 0.0))
        continue;
      faces.visit(source->propertyNumber, [&](fem::Node* const* nodes, int n) {
        for (int i = 0; i < n; ++i) {
          const std::ptrdiff_t at = index(nodes[i]);
          if (at >= 0) anchored[static_cast<std::size_t>(at)] = true;
        }
      });
    }
  }

  // One marked node holds its whole part, so a single root entry stands for all its nodes.
  std::set<std::size_t> anchoredRoots;
  for (std::size_t i = 0; i < count; ++i)
    if (anchored[i]) anchoredRoots.insert(parts.root(i));
  std::map<std::size_t, Part> loose;  // by root, so the message order is stable
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    // The first indexed node gives the element's part, because meshNodeParts has joined all its
    // nodes; an element with none is left out of the count.
    std::ptrdiff_t at = -1;
    for (const fem::Node* node : element.nodes)
      if ((at = index(node)) >= 0) break;
    if (at < 0) continue;
    const std::size_t root = parts.root(static_cast<std::size_t>(at));
    if (anchoredRoots.count(root) != 0) continue;
    Part& part = loose[root];
    ++part.elements;
    part.materials.insert(elementPropertyId(element));
  }
  if (loose.empty()) return;

  std::string text = "ERROR: the model is not anchored: ";
  bool firstPart = true;
  for (const auto& entry : loose) {
    if (!firstPart) text += "; ";
    firstPart = false;
    text += "a part of " + std::to_string(entry.second.elements) + " elements (" + materialsOf(entry.second) + ")";
  }
  text += conditions.ANALYSIS_TYPE == 1 ? " has no fixed temperature and no film"
                                        : " has no fixed potential";
  text += "; the system would be singular";
  utility::refuse(utility::Error::MESH_ERROR, text);
}

void refuseUnanchoredCoupledParts(fem::Mesh* mesh, const SparseSymmetricMatrix& coupled, int femUnknowns,
                                  const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap) {
  // Connected blocks of the matrix, with the sum of their rows' sums (what
  // the matrix does to a uniform field) against the sum of their diagonals.
  const std::size_t n = coupled.rowStart.empty() ? 0 : coupled.rowStart.size() - 1;
  // Blocks follow the matrix rows, not the mesh, so links stamped between separate meshes or
  // network nodes join them here.
  math::DisjointSets blocks(n);
  std::vector<double> rowSum(n, 0.0), diagonal(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (int p = coupled.rowStart[i]; p < coupled.rowStart[i + 1]; ++p) {
      const std::size_t j = static_cast<std::size_t>(coupled.col[p]);
      const double v = coupled.lower[p];
      // Only one triangle is stored, so an off-diagonal value counts in both its row and its
      // column's row. A lone link of 2 stores 2, -2, 2: both row sums are 0 and the diagonals
      // total 4. A film of 0.5 on one end leaves a row sum of 0.5.
      rowSum[i] += v;
      if (j == i) {
        diagonal[i] += std::fabs(v);
        continue;
      }
      rowSum[j] += v;
      // A stored zero carries no coupling; joining on it could hide a floating block behind an
      // anchored one.
      if (v != 0.0) blocks.join(i, j);
    }
  std::map<std::size_t, std::pair<double, double>> blockSums;  // root -> (sum |row sum|, sum |diagonal|)
  for (std::size_t i = 0; i < n; ++i) {
    auto& sums = blockSums[blocks.root(i)];
    // Magnitudes are added so that row sums of 3 and -3 count as 6 and do not cancel.
    sums.first += std::fabs(rowSum[i]);
    sums.second += diagonal[i];
  }
  // Rounding leaves a floating block's row sums near 1e-15 of its
  // diagonals; the weakest real anchor (a film of Biot number 1e-10 on one
  // face) stays far above this bound.
  constexpr double kFloating = 1e-12;
  // The bound is relative to the block's own diagonals, so the units do not matter. The negated
  // test also takes in a block of zeros (0 > 0 fails) and one with NaN sums.
  std::set<std::size_t> floating;
  for (const auto& [root, sums] : blockSums)
    if (!(sums.first > kFloating * sums.second)) floating.insert(root);
  if (floating.empty()) return;

  // Name the mesh components the floating blocks hold, numbered by their
  // first element; then network nodes in blocks of no mesh component.
  std::vector<std::string> names;
  // Roots already reported, shared by the three naming passes below so that a later pass does not
  // name a block again.
  std::set<std::size_t> named;
  if (usableMesh(mesh)) {
    const NodeIndex index(mesh);
    math::DisjointSets parts = meshNodeParts(mesh, index);
    std::map<std::size_t, int> componentOfRoot;
    std::map<int, Part> loose;
    int components = 0;
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
      std::ptrdiff_t at = -1;
      for (const fem::Node* node : element.nodes)
        if ((at = index(node)) >= 0) break;
      // A root seen before returns its old number, a new one takes the next: roots A, B, A give 0,
      // 1, 0. Anchored components are numbered too, so reported numbers may have gaps. An element
      // without an indexed node uses up a number of its own.
      int component = components;
      if (at >= 0) {
        const auto known = componentOfRoot.emplace(parts.root(static_cast<std::size_t>(at)), components);
        component = known.first->second;
      }
      if (component == components) ++components;
      // One unknown in a floating block makes the element loose. Unknown numbers start at 1, so
      // number k is matrix row k - 1; numbers outside the mesh's share or the matrix are passed
      // over.
      bool isLoose = false;
      for (const fem::Node* node : element.nodes) {
        const fem::Variable* unknown =
            node != nullptr && node->potential ? node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN) : nullptr;
        if (unknown == nullptr || unknown->number() < 1 || unknown->number() > femUnknowns ||
            static_cast<std::size_t>(unknown->number()) > n)
          continue;
        const std::size_t root = blocks.root(static_cast<std::size_t>(unknown->number() - 1));
        if (floating.count(root) == 0) continue;
        isLoose = true;
        named.insert(root);
      }
      if (!isLoose) continue;
      Part& part = loose[component];
      ++part.elements;
      part.materials.insert(elementPropertyId(element));
    }
    for (const auto& [component, part] : loose)
      names.push_back("thermal mesh component " + std::to_string(component) + " (" + std::to_string(part.elements) +
                      " elements, " + materialsOf(part) + ")");
  }
  // Rows from femUnknowns on belong to the network: with 100 mesh unknowns, row 100 is network
  // equation 0 and overall equation 101. The insert fails for a block already named, so only its
  // first network row is reported.
  for (std::size_t i = static_cast<std::size_t>(std::max(femUnknowns, 0)); i < n; ++i) {
    const std::size_t root = blocks.root(i);
    if (floating.count(root) == 0 || !named.insert(root).second) continue;
    const std::string node = describeNetworkEquation(model, dofMap, static_cast<int>(i) - femUnknowns);
    names.push_back(node.empty() ? equationName(static_cast<int>(i) + 1, "") : node);
  }
  // Blocks of neither kind (unknowns of no element) still make the matrix singular.
  for (const std::size_t root : floating) {
    // A root is itself a row of its block, so root + 1 is a valid equation number to describe it
    // by.
    const int equation = static_cast<int>(root) + 1;
    if (named.insert(root).second) names.push_back(equationName(equation, describeEquation(mesh, equation)));
  }

  std::string text = "ERROR: the model is not anchored: ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? "; " : "") + names[i];
  text += " has no fixed temperature, film, port or link to an anchored component; the system would be singular";
  utility::refuse(utility::Error::MESH_ERROR, text);
}

}  // namespace matrix
