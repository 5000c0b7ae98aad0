// Scalar numbering of the unknowns: given values from the potential sources
// first, then dense free equation numbers 1 .. n over the element nodes.
// A node that is neither free nor given carries no variable and counts as 0.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assembly/SystemMatrices.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/NumberText.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/IdIndex.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"

namespace matrix {

namespace {

fem::Potential& potentialOf(fem::Node* node) {
  if (!node->potential) node->potential = std::make_unique<fem::Potential>();
  return *node->potential;
}

bool hasGivenValue(const fem::Node* node) {
  return node->potential && node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr;
}

using NodesById = std::map<int, std::vector<fem::Node*>>;

// The distinct nodes of the surface elements, then of the volume elements, by
// id in the order they are first met; built on first use.
NodesById& elementNodesById(fem::ElementSet* elements, NodesById& nodesById) {
  if (!nodesById.empty()) return nodesById;
  std::set<const fem::Node*> seen;
  const auto add = [&](fem::Node* node) {
    if (node != nullptr && seen.insert(node).second) nodesById[node->id].push_back(node);
  };
  for (fem::SurfaceElement& element : elements->surfaceElements)
    for (fem::Node* node : element.nodes) add(node);
  for (fem::VolumeElement& element : elements->volumeElements)
    for (fem::Node* node : element.nodes) add(node);
  return nodesById;
}

}  // namespace

bool SystemMatrices::unknownPHINode(const fem::Node* node) const {
  if (node->hasFlag(fem::Node::potentialGiven | fem::Node::onPotentialGivenPlane)) return false;
  if (node->hasFlag(fem::Node::onBoundary) && conditions.FAR_BOUNDARY_CONDITION == 1) return false;
  return !hasGivenValue(node);
}

void SystemMatrices::defineUnknownToNode(fem::Node* node, fem::Variable::VARIABLE_TYPE type) {
  fem::Potential& potential = potentialOf(node);
  if (potential.findVariable(type) != nullptr) return;
  fem::Node* master = node->master;
  if (master == nullptr) {
    potential.setVariables(type, ++no_unknowns, 1.0);
    return;
  }
  fem::Potential& masterPotential = potentialOf(master);
  if (const fem::Variable* shared = masterPotential.findVariable(type)) {
    const int number = shared->number();
    const double value = shared->value;
    potential.setVariables(type, number, value);
    return;
  }
  ++no_unknowns;
  potential.setVariables(type, no_unknowns, 1.0);
  masterPotential.setVariables(type, no_unknowns, 1.0);
}

void SystemMatrices::defineUnknown(fem::ElementSet* elements) {
  if (elements == nullptr) return;
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();

  // Surface elements of every given-surface source, by its matched property.
  std::vector<std::vector<fem::SurfaceElement*>> givenSurfaces(sources ? sources->sources.size() : 0);
  for (size_t s = 0; s < givenSurfaces.size(); ++s) {
    const fem::PotentialSource* source = sources->sources[s].get();
    if (source == nullptr || source->sourceType != fem::PotentialSource::POTENTIAL_GIVEN_SURFACE) continue;
    for (fem::SurfaceElement& element : elements->surfaceElements)
      if (element.materialProperty == source->materialProperty) givenSurfaces[s].push_back(&element);
  }

  // Ids of the volume elements' nodes (several nodes may share an id).
  std::vector<int> volumeIds;
  for (const fem::VolumeElement& element : elements->volumeElements)
    for (const fem::Node* node : element.nodes)
      if (node != nullptr) volumeIds.push_back(node->id);
  const fem::IdIndex volumeNodeIds(volumeIds.data(), static_cast<int>(volumeIds.size()));
  volumeIds = std::vector<int>();

  long boundaryCount = 0;
  NodesById nodesById;
  for (size_t s = 0; s < givenSurfaces.size(); ++s) {
    fem::PotentialSource* source = sources->sources[s].get();
    if (source == nullptr) continue;
    if (source->sourceType == fem::PotentialSource::POTENTIAL_GIVEN_SURFACE) {
      const int number = ++no_givenPotentials;
      source->potential = std::make_unique<fem::Potential>();
      source->potential->setVariables(fem::Variable::SCALAR_GIVEN, number, source->value);
      std::vector<int> uniqueNodes;
      for (fem::SurfaceElement* element : givenSurfaces[s]) {
        for (fem::Node* node : element->nodes) {
          if (node == nullptr) continue;
          uniqueNodes.push_back(node->id);
          // The first source that reaches a node decides its value.
          if (!hasGivenValue(node))
            potentialOf(node).setVariables(fem::Variable::SCALAR_GIVEN, number, source->value);
          boundaryCount += node->nodeType & fem::Node::onBoundary;
        }
      }
      std::sort(uniqueNodes.begin(), uniqueNodes.end());
      uniqueNodes.erase(std::unique(uniqueNodes.begin(), uniqueNodes.end()), uniqueNodes.end());
      utility::Checker::printCheck(
          "POTENTIAL_SURFACE source(series=%d, SMAT=%d): matched surface elements=%d, unique nodes=%d, "
          "value=% .6e\n",
          source->seriesId, source->propertyNumber, static_cast<int>(givenSurfaces[s].size()),
          static_cast<int>(uniqueNodes.size()), source->value);
    } else if (source->sourceType == fem::PotentialSource::NODAL_POTENTIAL) {
      for (size_t j = 0; j < source->nodeIds.size(); ++j) {
        const int id = source->nodeIds[j];
        if (id <= 0) continue;
        const int number = ++no_givenPotentials;
        const double value = j < source->values.size() ? source->values[j] : 1.0;
        for (fem::Node* node : elementNodesById(elements, nodesById)[id]) {
          fem::Potential& potential = potentialOf(node);
          if (potential.findVariable(fem::Variable::SCALAR_GIVEN) != nullptr) continue;
          potential.setVariables(fem::Variable::SCALAR_GIVEN, number, value);
          node->setFlag(fem::Node::potentialGiven);
        }
      }
    }
  }

  if (conditions.FAR_BOUNDARY_CONDITION == 1 && boundaryCount > 0)
    utility::Checker::printCheck(
        "Boundary rule: Explicit surface/node given values are present on boundary nodes; far-boundary "
        "default is applied only to remaining boundary nodes.\n");

  for (fem::SurfaceElement& element : elements->surfaceElements)
    for (fem::Node* node : element.nodes)
      if (node != nullptr && volumeNodeIds.contains(node->id) && unknownPHINode(node))
        defineUnknownToNode(node, fem::Variable::SCALAR_UNKNOWN);
  for (fem::VolumeElement& element : elements->volumeElements)
    for (fem::Node* node : element.nodes)
      if (node != nullptr && unknownPHINode(node)) defineUnknownToNode(node, fem::Variable::SCALAR_UNKNOWN);
}

void SystemMatrices::printPotentialInfo(fem::NodeSet* nodes) const {
  utility::Outputter::printOutput("***************************************************************** \n");
  utility::Outputter::printOutput("*************************  Node Potentials  ********************* \n");
  utility::Outputter::printOutput("***************************************************************** \n\n");
  utility::Outputter::printOutput("                Variable\n");
  utility::Outputter::printOutput("      No.   name         position     coefficient \n");
  if (nodes != nullptr && nodes->nodes) {
    // The log flushes every write: the lines go to it in large pieces.
    std::string line;
    for (int i = 0; i < nodes->no_nodes; ++i) {
      const fem::Node& node = nodes->nodes[i];
      if (!node.potential) continue;
      // "   %5d:", then per variable its name, "   %6d" and "   %5.1f"
      char text[3 * io::kMaxNumberText];
      std::memcpy(text, "   ", 3);
      char* at = io::putInt(text + 3, node.id, 5);
      *at++ = ':';
      line.append(text, at);
      for (const fem::Variable& variable : node.potential->variables) {
        if (variable.type == fem::Variable::SCALAR_UNKNOWN) line += "    PHI_NODE          ";
        if (variable.type == fem::Variable::SCALAR_GIVEN) line += "    PHI_NODE_GIVEN    ";
        std::memcpy(text, "   ", 3);
        at = io::putInt(text + 3, variable.number(), 6);
        std::memcpy(at, "   ", 3);
        char* end = io::putFixed(at + 3, variable.value, 1, 5);
        if (end != nullptr) {
          line.append(text, end);
        } else {  // too large for the short form; %5.1f of any double fits 400
          char wide[400];
          std::snprintf(wide, sizeof wide, "%5.1f", variable.value);
          line.append(text, at + 3);
          line += wide;
        }
      }
      line += "\n";
      if (line.size() >= 65536) {
        utility::Outputter::printOutput("%s", line.c_str());
        line.clear();
      }
    }
    if (!line.empty()) utility::Outputter::printOutput("%s", line.c_str());
  }
  utility::Outputter::printOutput("\n\n");
}

}  // namespace matrix
