// Scalar numbering of the unknowns: given values from the potential sources
// first, then dense free equation numbers 1 .. n over the element nodes.
// A node that is neither free nor given carries no variable and counts as 0.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assembly/GivenNodeValues.h"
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

  // Ids of the volume elements' nodes (several nodes may share an id),
  // written straight into room for all of them.
  std::size_t listed = 0;
  for (const fem::VolumeElement& element : elements->volumeElements) listed += element.nodes.size();
  std::unique_ptr<int[]> volumeIds(new int[listed > 0 ? listed : 1]);
  int* id = volumeIds.get();
  for (const fem::VolumeElement& element : elements->volumeElements)
    for (const fem::Node* node : element.nodes)
      if (node != nullptr) *id++ = node->id;
  const fem::IdIndex volumeNodeIds(volumeIds.get(), static_cast<int>(id - volumeIds.get()));
  volumeIds.reset();

  const long boundaryCount = assignGivenValues(conditions.potential_source_set.get(), *elements, no_givenPotentials);

  if (conditions.FAR_BOUNDARY_CONDITION == 1 && boundaryCount > 0)
    utility::Checker::printCheck(
        "Boundary rule: Explicit surface/node given values are present on boundary nodes; far-boundary "
        "default is applied only to remaining boundary nodes.\n");

  for (fem::SurfaceElement& element : elements->surfaceElements)
    for (fem::Node* node : element.nodes)
      if (node != nullptr && volumeNodeIds.contains(node->id) && unknownPHINode(node))
        defineUnknownToNode(node, fem::Variable::SCALAR_UNKNOWN);
  // A node is listed by each of its elements: once it has its unknown the
  // later visits would add nothing.
  for (fem::VolumeElement& element : elements->volumeElements)
    for (fem::Node* node : element.nodes)
      if (node != nullptr && !(node->potential && node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN)) &&
          unknownPHINode(node))
        defineUnknownToNode(node, fem::Variable::SCALAR_UNKNOWN);
}

void SystemMatrices::printPotentialInfo(fem::NodeSet* nodes) const {
  utility::Outputter::printOutput("***************************************************************** \n");
  utility::Outputter::printOutput("*************************  Node Potentials  ********************* \n");
  utility::Outputter::printOutput("***************************************************************** \n\n");
  utility::Outputter::printOutput("                Variable\n");
  utility::Outputter::printOutput("      No.   name         position     coefficient \n");
  if (nodes != nullptr && nodes->nodes) {
    // The log flushes every write: the lines go to it in large pieces,
    // composed in one block that is sent once less than the room of one
    // more piece of a line is left.
    constexpr std::size_t kBlock = 65536;
    constexpr std::size_t kPiece = 1024;  // a node's number, or a variable with "%5.1f" of any double
    std::vector<char> block(kBlock + kPiece + 1);
    char* const begin = block.data();
    char* at = begin;
    const auto sendWhenFull = [&] {
      if (static_cast<std::size_t>(at - begin) < kBlock) return;
      *at = '\0';
      utility::Outputter::printOutput("%s", begin);
      at = begin;
    };
    static constexpr char kUnknown[] = "    PHI_NODE          ";
    static constexpr char kGiven[] = "    PHI_NODE_GIVEN    ";
    // Nearly every variable carries one of a few values (the scale 1, a
    // fixed temperature): a value is formatted once while it repeats.
    double shownValue = 0.0;
    bool shown = false;
    char valueText[400];
    std::size_t valueLength = 0;
    for (int i = 0; i < nodes->no_nodes; ++i) {
      const fem::Node& node = nodes->nodes[i];
      if (!node.potential) continue;
      // "   %5d:", then per variable its name, "   %6d" and "   %5.1f"
      std::memcpy(at, "   ", 3);
      at = io::putIntInline(at + 3, node.id, 5);
      *at++ = ':';
      for (const fem::Variable& variable : node.potential->variables) {
        if (variable.type == fem::Variable::SCALAR_UNKNOWN) {
          std::memcpy(at, kUnknown, sizeof kUnknown - 1);
          at += sizeof kUnknown - 1;
        }
        if (variable.type == fem::Variable::SCALAR_GIVEN) {
          std::memcpy(at, kGiven, sizeof kGiven - 1);
          at += sizeof kGiven - 1;
        }
        std::memcpy(at, "   ", 3);
        at = io::putIntInline(at + 3, variable.number(), 6);
        std::memcpy(at, "   ", 3);
        at += 3;
        if (!shown || std::memcmp(&shownValue, &variable.value, sizeof shownValue) != 0) {
          const char* end = io::putFixed(valueText, variable.value, 1, 5);
          // too large for the short form; %5.1f of any double fits 400
          valueLength = end != nullptr ? static_cast<std::size_t>(end - valueText)
                                       : static_cast<std::size_t>(std::snprintf(valueText, sizeof valueText,
                                                                                "%5.1f", variable.value));
          shownValue = variable.value;
          shown = true;
        }
        std::memcpy(at, valueText, valueLength);
        at += valueLength;
        sendWhenFull();
      }
      *at++ = '\n';
      sendWhenFull();
    }
    if (at != begin) {
      *at = '\0';
      utility::Outputter::printOutput("%s", begin);
    }
  }
  utility::Outputter::printOutput("\n\n");
}

}  // namespace matrix
