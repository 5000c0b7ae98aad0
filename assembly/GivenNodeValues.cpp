#include "assembly/GivenNodeValues.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/config/PotentialSource.h"
#include "core/io/Converter.h"
#include "core/io/Logs.h"
#include "core/io/ValueGivenTwice.h"
#include "core/io/Warning.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

namespace matrix {

namespace {

using fem::PotentialSource;

fem::Potential& potentialOf(fem::Node* node) {
  if (!node->potential) node->potential = std::make_unique<fem::Potential>();
  return *node->potential;
}

bool hasGivenValue(const fem::Node* node) {
  return node->potential && node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr;
}

using NodesById = std::map<int, std::vector<fem::Node*>>;

// The distinct nodes of the surface elements, then of the volume elements, by
// id in the order they are first met (several nodes may share an id).
NodesById elementNodesById(fem::ElementSet& elements) {
  NodesById nodesById;
  std::set<const fem::Node*> seen;
  const auto add = [&](fem::Node* node) {
    if (node != nullptr && seen.insert(node).second) nodesById[node->id].push_back(node);
  };
  for (fem::SurfaceElement& element : elements.surfaceElements)
    for (fem::Node* node : element.nodes) add(node);
  for (fem::VolumeElement& element : elements.volumeElements)
    for (fem::Node* node : element.nodes) add(node);
  return nodesById;
}

std::string text(double value) { return io::Converter::toString(value, "%.15g"); }

// Where a source stands in the input; sources made by a program rather than
// read have no place and are named by their series.
std::string placeOf(const PotentialSource& source) {
  return source.place.empty() ? "fixed-value source " + std::to_string(source.seriesId) : source.place;
}

std::string surfacePlace(const PotentialSource& source) {
  return placeOf(source) + " (surface SMAT_ID " + std::to_string(source.propertyNumber) + ")";
}

std::string entryPlace(const PotentialSource& source, std::size_t entry) {
  return source.place.empty() ? placeOf(source) + ", entry " + std::to_string(entry) : source.entryPlace(entry);
}

// A node that fixed-value surfaces hold.
struct Held {
  fem::Node* node;
  int number;      // the given number of the first surface holding it
  int lastSource;  // the last surface counted, so each surface counts once
  int low, high;   // the surfaces of the lowest and of the highest value
};

// The first entry that lists a node id.
struct Listed {
  int source;
  std::size_t entry;
  int number;
  double value;
};

class GivenValues {
 public:
  GivenValues(const fem::PotentialSourceSet& set, fem::ElementSet& elements) : set(set), elements(elements) {}

  long assign(int& givenCount) {
    std::map<int, int> surfaceOf;  // property number -> its first fixed-value source
    for (int s = 0; s < count(); ++s) {
      PotentialSource* source = set.sources[s].get();
      if (source == nullptr) continue;
      if (source->sourceType == PotentialSource::POTENTIAL_GIVEN_SURFACE) {
        const auto [first, fresh] = surfaceOf.emplace(source->propertyNumber, s);
        if (!fresh && value(first->second) != source->value)
          utility::refuseValueGivenTwice("surface SMAT_ID " + std::to_string(source->propertyNumber), "a surface",
                                         placeOf(*set.sources[first->second]), value(first->second),
                                         placeOf(*source), source->value);
        holdSurface(s, ++givenCount);
      } else if (source->sourceType == PotentialSource::NODAL_POTENTIAL) {
        for (std::size_t j = 0; j < source->nodeIds.size(); ++j)
          if (source->nodeIds[j] > 0) listNode(s, j, ++givenCount);
      }
    }
    giveListedNodes();
    giveHeldNodes();
    return boundaryCount;
  }

 private:
  int count() const { return static_cast<int>(set.sources.size()); }
  double value(int s) const { return set.sources[s]->value; }
  int property(int s) const { return set.sources[s]->propertyNumber; }

  // The lower of two surfaces by value; equal values go by property number,
  // so the surface named in the warning does not depend on the order either.
  bool lower(int a, int b) const {
    return value(a) < value(b) || (value(a) == value(b) && property(a) < property(b));
  }
  bool higher(int a, int b) const {
    return value(a) > value(b) || (value(a) == value(b) && property(a) < property(b));
  }

  void holdSurface(int s, int number) {
    PotentialSource& source = *set.sources[s];
    source.potential = std::make_unique<fem::Potential>();
    source.potential->setVariables(fem::Variable::SCALAR_GIVEN, number, source.value);
    int matched = 0;
    std::vector<int> uniqueNodes;
    for (fem::SurfaceElement& element : elements.surfaceElements) {
      // A source that matched no property holds no element.
      if (source.materialProperty == nullptr || element.materialProperty != source.materialProperty) continue;
      ++matched;
      for (fem::Node* node : element.nodes) {
        if (node == nullptr) continue;
        uniqueNodes.push_back(node->id);
        boundaryCount += node->nodeType & fem::Node::onBoundary;
        const auto [at, fresh] = heldAt.emplace(node, held.size());
        if (fresh) {
          held.push_back({node, number, s, s, s});
          continue;
        }
        Held& h = held[at->second];
        if (h.lastSource == s) continue;
        h.lastSource = s;
        if (lower(s, h.low)) h.low = s;
        if (higher(s, h.high)) h.high = s;
      }
    }
    std::sort(uniqueNodes.begin(), uniqueNodes.end());
    uniqueNodes.erase(std::unique(uniqueNodes.begin(), uniqueNodes.end()), uniqueNodes.end());
    utility::Checker::printCheck(
        "POTENTIAL_SURFACE source(series=%d, SMAT=%d): matched surface elements=%d, unique nodes=%d, "
        "value=% .6e\n",
        source.seriesId, source.propertyNumber, matched, static_cast<int>(uniqueNodes.size()), source.value);
  }

  void listNode(int s, std::size_t j, int number) {
    const PotentialSource& source = *set.sources[s];
    // A listed node without a value of its own is held at 1.
    const double v = j < source.values.size() ? source.values[j] : 1.0;
    const auto [first, fresh] = listedOf.emplace(source.nodeIds[j], Listed{s, j, number, v});
    if (fresh || first->second.value == v) return;
    utility::refuseValueGivenTwice("node " + std::to_string(source.nodeIds[j]), "a node",
                                   entryPlace(*set.sources[first->second.source], first->second.entry),
                                   first->second.value, entryPlace(source, j), v);
  }

  // Listed nodes take their value unless a surface holds them, and then its
  // value must be theirs.
  void giveListedNodes() {
    if (listedOf.empty()) return;
    const NodesById nodesById = elementNodesById(elements);
    for (const auto& [id, listed] : listedOf) {
      const auto nodes = nodesById.find(id);
      if (nodes == nodesById.end()) continue;
      for (fem::Node* node : nodes->second) {
        const auto at = heldAt.find(node);
        if (at == heldAt.end()) {
          if (hasGivenValue(node)) continue;
          potentialOf(node).setVariables(fem::Variable::SCALAR_GIVEN, listed.number, listed.value);
          node->setFlag(fem::Node::potentialGiven);
          continue;
        }
        const Held& h = held[at->second];
        const int surface = listed.value != value(h.low) ? h.low : listed.value != value(h.high) ? h.high : -1;
        if (surface < 0) continue;
        const PotentialSource& nodal = *set.sources[listed.source];
        const std::string thing = "node " + std::to_string(id);
        if (surface < listed.source)
          utility::refuseValueGivenTwice(thing, "a node", surfacePlace(*set.sources[surface]), value(surface),
                                         entryPlace(nodal, listed.entry), listed.value);
        utility::refuseValueGivenTwice(thing, "a node", entryPlace(nodal, listed.entry), listed.value,
                                       surfacePlace(*set.sources[surface]), value(surface));
      }
    }
  }

  void giveHeldNodes() {
    int shared = 0;
    const Held* first = nullptr;
    for (const Held& h : held) {
      double v = value(h.low);
      if (value(h.high) != v) {
        v = 0.5 * value(h.low) + 0.5 * value(h.high);
        ++shared;
        if (first == nullptr || h.node->id < first->node->id) first = &h;
      }
      if (!hasGivenValue(h.node)) potentialOf(h.node).setVariables(fem::Variable::SCALAR_GIVEN, h.number, v);
    }
    if (first == nullptr) return;
    utility::warn(std::to_string(shared) + (shared == 1 ? " node is" : " nodes are") +
                  " held by fixed-value surfaces of different values (where the surfaces meet); each "
                  "takes the value halfway between the lowest and the highest: the first, node " +
                  std::to_string(first->node->id) + ", takes " +
                  text(0.5 * value(first->low) + 0.5 * value(first->high)) + " between " + text(value(first->low)) +
                  " of " + surfacePlace(*set.sources[first->low]) + " and " + text(value(first->high)) + " of " +
                  surfacePlace(*set.sources[first->high]));
  }

  const fem::PotentialSourceSet& set;
  fem::ElementSet& elements;
  std::vector<Held> held;  // in the order first reached
  std::unordered_map<const fem::Node*, std::size_t> heldAt;
  std::map<int, Listed> listedOf;  // by node id
  long boundaryCount = 0;
};

}  // namespace

long assignGivenValues(const fem::PotentialSourceSet* sources, fem::ElementSet& elements, int& givenCount) {
  if (sources == nullptr) return 0;
  return GivenValues(*sources, elements).assign(givenCount);
}

}  // namespace matrix
