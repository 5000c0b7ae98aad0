// Components are numbered by their first element in the element array, so
// the part holding element 0 is component 0. The search joins elements
// through the nodes they share (one pass, union by first user of a node).
#include "thermal_analysis/ThermalComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "core/config/Conditions.h"
#include "core/config/PotentialSource.h"
#include "core/io/Logs.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/ElementAttributes.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

// Follows parents up to the entry that is its own parent, and points each visited entry at its
// grandparent to shorten later searches. With parents {0, 0, 1, 2}, a search from 3 sets parent[3]
// = 1 and then reaches root 0. It alters the array even when used as a plain lookup.
int findRoot(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// An element that fails this test joins no other through its nodes, yet still becomes a component
// of its own in searchComponents.
bool usable(const fem::VolumeElement& element) {
  return element.elementType != nullptr && !element.nodes.empty();
}

// Component id of every volume element by position, and the component
// records with their counts and sums.
struct ComponentSearch {
  // Set to -1 at first; after the search every element position holds a valid component id.
  std::vector<int> componentOf;
  // The index equals component_id, and the two vectors below run parallel to this one. Keep all
  // three the same length.
  std::vector<ThermalMeshConnectivityComponent> components;
  std::vector<std::vector<int>> nodeIds;  // ascending, each once
  std::vector<std::set<int>> propertyIds;
};

// Works in three passes: join elements that share nodes, number the joined groups while adding up
// their contents, then reduce the node lists and write the joined texts. The numbering needs all
// joins done, since a late element can still merge two earlier groups.
ComponentSearch searchComponents(fem::Mesh* mesh) {
  ComponentSearch search;
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  const int m = static_cast<int>(elements.size());
  std::vector<int> parent(static_cast<std::size_t>(m));
  std::iota(parent.begin(), parent.end(), 0);
  std::unordered_map<int, int> firstUser;  // node id -> element index
  for (int i = 0; i < m; ++i) {
    if (!usable(elements[i])) continue;
    for (const fem::Node* node : elements[i].nodes) {
      if (node == nullptr) continue;
      // Joining to the first user of a node is enough, because later users all meet there. With
      // nodes {1,2}, {3,4} and {2,3} for elements 0, 1 and 2, element 2 joins 0 through node 2 and
      // then 1 through node 3, leaving one component.
      const auto [at, fresh] = firstUser.emplace(node->id, i);
      if (fresh) continue;
      const int a = findRoot(parent, at->second), b = findRoot(parent, i);
      // The smaller index stays root, so the root of a group is its first element.
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }
  // Keyed by element id, not position; an element without an entry adds no heat.
  const std::map<int, double> heat = thermal_network::volumeHeatByElement(mesh, conditions.potential_source_set.get());
  std::vector<std::set<int>> sections;
  std::unordered_map<int, int> idOfRoot;
  search.componentOf.assign(static_cast<std::size_t>(m), -1);
  for (int i = 0; i < m; ++i) {
    const int root = findRoot(parent, i);
    // The current size is the next free id, and it is used only when the root is new. Roots 0, 0,
    // 2, 0, 2 give the ids 0, 0, 1, 0, 1.
    const auto [at, fresh] = idOfRoot.emplace(root, static_cast<int>(search.components.size()));
    if (fresh) {
      search.components.emplace_back();
      search.components.back().component_id = at->second;
      search.nodeIds.emplace_back();
      search.propertyIds.emplace_back();
      sections.emplace_back();
    }
    const int c = at->second;
    search.componentOf[static_cast<std::size_t>(i)] = c;
    const fem::VolumeElement& element = elements[static_cast<std::size_t>(i)];
    ThermalMeshConnectivityComponent& component = search.components[static_cast<std::size_t>(c)];
    component.num_elements += 1;
    component.total_volume += element.volume;
    const auto q = heat.find(element.id);
    if (q != heat.end()) component.total_qvol_heat += q->second;
    search.propertyIds[static_cast<std::size_t>(c)].insert(elementPropertyId(element));
    // A negative section id is kept out of the component's section list.
    const int section = elementBulkSection(element.id);
    if (section >= 0) sections[static_cast<std::size_t>(c)].insert(section);
    if (usable(element))
      for (const fem::Node* node : element.nodes)
        if (node != nullptr) search.nodeIds[static_cast<std::size_t>(c)].push_back(node->id);
  }
  for (std::size_t c = 0; c < search.components.size(); ++c) {
    // Each element lists its nodes: sorted once, not kept in a set.
    std::vector<int>& ids = search.nodeIds[c];
    std::sort(ids.begin(), ids.end());
    // Drops neighbouring repeats only, which is why the sort must come first: 7, 2, 7 becomes 2,
    // 7, 7 and then 2, 7.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ThermalMeshConnectivityComponent& component = search.components[c];
    component.num_nodes = static_cast<int>(search.nodeIds[c].size());
    component.bulk_sections = joinIntSetForCsv(sections[c]);
    component.property_ids = joinIntSetForCsv(search.propertyIds[c]);
  }
  return search;
}

// Tests the component's own flags, so they must be complete before this is asked.
bool hasAnchor(const ThermalMeshConnectivityComponent& c) {
  return c.has_dirichlet != 0 || c.has_femh != 0 || c.has_robin != 0 || c.has_flux != 0;
}

// Whether each component has an anchor of its own or reaches one through
// the links.
std::vector<bool> anchoredThroughLinks(const ComponentSearch& search, const std::vector<ThermalNodeLink>& links) {
  const std::size_t count = search.components.size();
  std::vector<int> parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  // Without links each component remains its own group, and the result is simply its own anchor
  // test.
  if (!links.empty()) {
    // A node id lies in one component only, since sharing a node joins the elements; the order of
    // insertion therefore does not matter.
    std::unordered_map<int, int> componentOfNode;
    for (std::size_t c = 0; c < count; ++c)
      for (int id : search.nodeIds[c]) componentOfNode.emplace(id, static_cast<int>(c));
    for (const ThermalNodeLink& link : links) {
      const auto a = componentOfNode.find(link.firstNodeId), b = componentOfNode.find(link.secondNodeId);
      // A link with an end outside every component's node list joins nothing.
      if (a == componentOfNode.end() || b == componentOfNode.end()) continue;
      const int ra = findRoot(parent, a->second), rb = findRoot(parent, b->second);
      if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
  }
  // Two passes, because the anchor may sit in a later member of the group. If components 0 and 1
  // are linked and only 1 has an anchor, the first pass marks root 0 and the second reads it for
  // both.
  std::vector<bool> groupAnchored(count, false);
  for (std::size_t c = 0; c < count; ++c)
    if (hasAnchor(search.components[c]))
      groupAnchored[static_cast<std::size_t>(findRoot(parent, static_cast<int>(c)))] = true;
  std::vector<bool> anchored(count);
  for (std::size_t c = 0; c < count; ++c)
    anchored[c] = groupAnchored[static_cast<std::size_t>(findRoot(parent, static_cast<int>(c)))];
  return anchored;
}

bool hasGivenTemperature(const fem::Node* node) {
  return node != nullptr && node->potential &&
         node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr;
}

}  // namespace

std::string joinIntSetForCsv(const std::set<int>& ids) {
  std::string text;
  for (int id : ids) {
    if (!text.empty()) text += '|';
    text += std::to_string(id);
  }
  return text;
}

bool buildThermalComponentMaps(fem::Mesh* mesh, ThermalComponentMaps& maps, std::string& error) {
  maps = ThermalComponentMaps();
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = "thermal component map requires a valid FEM mesh.";
    return false;
  }
  // A mesh without volume elements is no error: the maps stay empty and the call succeeds.
  if (mesh->elementSet->volumeElements.empty()) return true;
  const ComponentSearch search = searchComponents(mesh);
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  for (const ThermalMeshConnectivityComponent& component : search.components)
    maps.components[component.component_id] = component;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ThermalMeshConnectivityComponent& component =
        search.components[static_cast<std::size_t>(search.componentOf[i])];
    maps.elements[elements[i].id] = {component.component_id, component.bulk_sections};
  }
  // Nodes that no usable element lists get no entry, so a lookup by node id must allow for a miss.
  for (std::size_t c = 0; c < search.components.size(); ++c)
    for (int id : search.nodeIds[c]) maps.nodes[id] = {static_cast<int>(c), search.components[c].bulk_sections};
  return true;
}

// Collects the elements under film ports, finds the components, sets the anchor flags from ports,
// node values and sources, and last checks heated components against the links. Links affect only
// the warning; the flags returned are each component's own.
bool computeThermalMeshConnectivity(fem::Mesh* mesh, const config::NetworkModel& model,
                                    const std::map<std::string, int>& namedSurfaces,
                                    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                    std::vector<ThermalMeshConnectivityComponent>& components, std::string& error,
                                    const std::vector<ThermalNodeLink>& links) {
  components.clear();
  error.clear();
  if (mesh == nullptr || !mesh->elementSet || !mesh->nodeSet) {
    error = "thermal mesh connectivity requires a valid FEM mesh.";
    return false;
  }
  if (mesh->elementSet->volumeElements.empty()) return true;

  std::set<int> portElements;
  for (const config::NetworkElement& element : model.elements) {
    if (element.type != config::FEMH) continue;
    const thermal_network::SharedFaces faces =
        thermal_network::surfaceReferenceFaces(mesh, element.surface, namedSurfaces, autoGroups);
    // An unresolved port surface is passed over here and anchors nothing, whereas the coverage
    // report fails on it.
    if (faces == nullptr) continue;
    for (const config::ThermalSurfaceFace& face : *faces)
      if (face.ownerElementId >= 0) portElements.insert(face.ownerElementId);
  }
  ComponentSearch search = searchComponents(mesh);
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  // Boundary faces name their parent by element id, while the search works by position; this map
  // bridges the two.
  std::unordered_map<int, int> componentOfElement;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const int c = search.componentOf[i];
    componentOfElement[elements[i].id] = c;
    ThermalMeshConnectivityComponent& component = search.components[static_cast<std::size_t>(c)];
    for (const fem::Node* node : elements[i].nodes)
      if (hasGivenTemperature(node)) component.has_dirichlet = 1;
    if (portElements.count(elements[i].id) != 0) component.has_femh = 1;
  }
  // The components under each boundary group: a film or flux source names
  // the surface property of its faces, which need not be a volume property
  // of the component.
  std::map<int, std::set<int>> componentsOfGroup;
  for (const fem::BoundaryFace& face : *fem::boundaryFacesOf(mesh)) {
    const auto c = componentOfElement.find(face.parent_element_id);
    // A boundary face whose parent is not a volume element of this mesh is left out.
    if (c != componentOfElement.end()) componentsOfGroup[face.boundary_group_id].insert(c->second);
  }
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  // Without a source set the loop does not run, and the flags from ports and nodes stand alone.
  for (std::size_t c = 0; sources != nullptr && c < search.components.size(); ++c) {
    ThermalMeshConnectivityComponent& component = search.components[c];
    for (const auto& source : sources->sources) {
      if (!source) continue;
      const int group = source->propertyNumber;
      const auto under = componentsOfGroup.find(group);
      // A source reaches a component in either of two ways: its number is a property of the
      // component's elements, or it is the group of a boundary face on one of them.
      const bool applies = search.propertyIds[c].count(group) != 0 ||
                           (under != componentsOfGroup.end() && under->second.count(static_cast<int>(c)) != 0);
      if (!applies) continue;
      switch (source->sourceType) {
        case fem::PotentialSource::POTENTIAL_GIVEN_SURFACE: component.has_dirichlet = 1; break;
        case fem::PotentialSource::HEAT_FLUX: component.has_flux = 1; break;
        case fem::PotentialSource::CONVECTION: component.has_robin = 1; break;
        default: break;
      }
    }
  }
  // A component joined to an anchored one by an interface or a gap is held
  // by that anchor: the components each link joins are one group here.
  const std::vector<bool> anchored = anchoredThroughLinks(search, links);
  for (std::size_t c = 0; c < search.components.size(); ++c) {
    const ThermalMeshConnectivityComponent& component = search.components[c];
    // The absolute value lets net cooling count as well as heating. The test is on the component's
    // sum: sources of +5 and -5 cancel and give no warning.
    if (std::fabs(component.total_qvol_heat) > 1e-14 && !anchored[c])
      utility::Checker::printCheck(
          "WARNING: thermal mesh component %d has heat %.15e W but no Dirichlet/FEMH/Robin/flux anchor.\n",
          component.component_id, component.total_qvol_heat);
    components.push_back(component);
  }
  return true;
}

bool writeThermalMeshConnectivityCsv(const char* path,
                                     const std::vector<ThermalMeshConnectivityComponent>& components) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "component_id,num_elements,num_nodes,bulk_sections,property_ids,total_volume,total_qvol_heat,"
      "has_dirichlet,has_femh,has_robin,has_flux\n",
      f);
  // The two id lists use '|' between numbers and hold no comma, so they go out without csvCell.
  for (const ThermalMeshConnectivityComponent& c : components)
    std::fprintf(f, "%d,%d,%d,%s,%s,%.15e,%.15e,%d,%d,%d,%d\n", c.component_id, c.num_elements, c.num_nodes,
                 c.bulk_sections.c_str(), c.property_ids.c_str(), c.total_volume, c.total_qvol_heat,
                 c.has_dirichlet, c.has_femh, c.has_robin, c.has_flux);
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
