#include "assembly/UnanchoredParts.h"

#include <cstddef>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "assembly/SourceFaces.h"
#include "core/Conditions.h"
#include "core/ElementSet.h"
#include "core/Error.h"
#include "core/Mesh.h"
#include "core/Node.h"
#include "core/NodeSet.h"
#include "core/Potential.h"
#include "core/RunRefusal.h"

namespace matrix {

namespace {

// Union-find over the node array of the mesh.
class NodeParts {
 public:
  explicit NodeParts(std::size_t count) : parent(count) {
    std::iota(parent.begin(), parent.end(), std::size_t{0});
  }
  std::size_t root(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(std::size_t a, std::size_t b) { parent[root(a)] = root(b); }

 private:
  std::vector<std::size_t> parent;
};

struct Part {
  int elements = 0;
  std::set<int> materials;
};

}  // namespace

void refuseUnanchoredParts(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes || !mesh->elementSet) return;
  fem::Node* const first = mesh->nodeSet->nodes.get();
  const std::size_t count = static_cast<std::size_t>(mesh->nodeSet->no_nodes);
  const auto index = [&](const fem::Node* node) -> std::ptrdiff_t {
    const std::ptrdiff_t at = node - first;
    return node != nullptr && at >= 0 && static_cast<std::size_t>(at) < count ? at : -1;
  };

  NodeParts parts(count);
  std::vector<bool> anchored(count, false);
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    std::ptrdiff_t previous = -1;
    for (const fem::Node* node : element.nodes) {
      const std::ptrdiff_t at = index(node);
      if (at < 0) continue;
      if (previous >= 0) parts.join(static_cast<std::size_t>(previous), static_cast<std::size_t>(at));
      previous = at;
      // Nodes sharing one unknown (a master) belong to one part.
      const std::ptrdiff_t master = index(node->master);
      if (master >= 0) parts.join(static_cast<std::size_t>(at), static_cast<std::size_t>(master));
      // A node without a free unknown holds a given value.
      if (!node->potential || node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN) == nullptr)
        anchored[static_cast<std::size_t>(at)] = true;
    }
  }
  // A film ties its faces to the ambient value.
  if (conditions.ANALYSIS_TYPE == 1 && conditions.potential_source_set) {
    SourceFaces faces(mesh);
    for (const auto& source : conditions.potential_source_set->sources) {
      if (!source || source->sourceType != fem::PotentialSource::CONVECTION || !(source->value > 0.0))
        continue;
      faces.visit(source->propertyNumber,
                  [&](const fem::ElementType*, fem::Node* const* nodes, int n, const double*) {
                    for (int i = 0; i < n; ++i) {
                      const std::ptrdiff_t at = index(nodes[i]);
                      if (at >= 0) anchored[static_cast<std::size_t>(at)] = true;
                    }
                  });
    }
  }

  std::set<std::size_t> anchoredRoots;
  for (std::size_t i = 0; i < count; ++i)
    if (anchored[i]) anchoredRoots.insert(parts.root(i));
  std::map<std::size_t, Part> loose;  // by root, so the message order is stable
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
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
    text += "a part of " + std::to_string(entry.second.elements) + " elements (material";
    text += entry.second.materials.size() > 1 ? "s" : "";
    bool firstMaterial = true;
    for (const int material : entry.second.materials) {
      text += (firstMaterial ? " " : ", ") + std::to_string(material);
      firstMaterial = false;
    }
    text += ")";
  }
  text += conditions.ANALYSIS_TYPE == 1 ? " has no fixed temperature and no film"
                                        : " has no fixed potential";
  text += "; the system would be singular";
  utility::refuse(utility::Error::MESH_ERROR, text);
}

}  // namespace matrix
