// The interface node split. Faces are met in the order of the mesh's face
// index (ascending corner ids), nodes in side A's local face order; the
// duplicates are numbered after the largest id in that order, so their ids
// exceed every original id and appending them in ascending new id keeps
// the node set sorted for the lookups by id.
#include "thermal_analysis/InterfaceNodeSplit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "assembly/FaceMatrix.h"
#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"
#include "thermal_analysis/ElementAttributes.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_analysis {

namespace {

std::string lowerCase(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A checked interface resistance with its conductance per unit area.
struct CheckedSpec {
  const config::InterfaceThermalResistanceSpec* spec = nullptr;
  bool splitA = false;
  std::string side;  // "side_a" or "side_b"
  std::string mode;  // lower case
  double hEquiv = 0.0;
};

const io::settings::Key& interfaceKey(const char* keyName) {
  return io::settings::declaredKey("thermal_network/interface_thermal_resistances", keyName);
}

bool checkSpec(const config::InterfaceThermalResistanceSpec& s, CheckedSpec& checked, std::string& error) {
  const std::string prefix = "interface thermal resistance '" + s.name + "'";
  if (!io::declaredWordAsGiven(interfaceKey("assembly"), s.assembly)) {
    error = prefix + " uses unsupported assembly '" + s.assembly + "'.";
    return false;
  }
  if (s.side_a_property_ids.empty() || s.side_b_property_ids.empty()) {
    error = prefix + " requires non-empty side_a and side_b property IDs.";
    return false;
  }
  if (!io::declaredWord(interfaceKey("split_side"), s.split_side)) {
    error = prefix + " split_side must be side_a or side_b.";
    return false;
  }
  checked.splitA = isSplitSideA(s.split_side);
  checked.side = checked.splitA ? "side_a" : "side_b";
  checked.mode = lowerCase(s.mode);
  if (!io::declaredWord(interfaceKey("mode"), checked.mode)) {
    error = prefix + " uses unsupported mode '" + s.mode + "'.";
    return false;
  }
  if (checked.mode == "h") {
    if (s.h < 0.0) {
      error = prefix + " requires h >= 0.";
      return false;
    }
    checked.hEquiv = s.h;
  } else if (checked.mode == "thin_layer") {
    if (s.layer_thermal_conductivity <= 0.0) {
      error = prefix + " requires layer_thermal_conductivity > 0.";
      return false;
    }
    if (s.layer_thickness <= 0.0) {
      error = prefix + " requires layer_thickness > 0.";
      return false;
    }
    checked.hEquiv = s.layer_thermal_conductivity / s.layer_thickness;
  } else if (checked.mode == "area_resistance") {
    if (s.area_resistance <= 0.0) {
      error = prefix + " requires area_resistance > 0.";
      return false;
    }
    checked.hEquiv = 1.0 / s.area_resistance;
  } else {
    throw std::logic_error("interface thermal resistance mode '" + checked.mode + "' is declared but has no model");
  }
  // An infinite resistance, an underflow or a NaN input would stamp nothing
  // or poison the matrix; "h" 0 is a valid open contact.
  if (!std::isfinite(checked.hEquiv) || (checked.mode != "h" && !(checked.hEquiv > 0.0))) {
    error = prefix + (checked.mode == "h" ? " requires a finite h_equiv." : " requires a finite positive h_equiv.");
    return false;
  }
  checked.spec = &s;
  return true;
}

// Which interface resistances' interfaces hold each original node, and the
// split-side property lists of those interface resistances: an element whose
// property is in one of them takes the duplicate at that node.
struct SplitSides {
  std::unordered_map<int, std::vector<const std::vector<int>*>> listsOfNode;

  void add(int nodeId, const std::vector<int>* splitList) {
    auto& lists = listsOfNode[nodeId];
    if (std::find(lists.begin(), lists.end(), splitList) == lists.end()) lists.push_back(splitList);
  }
  bool takesDuplicate(int nodeId, int propertyId) const {
    const auto found = listsOfNode.find(nodeId);
    if (found == listsOfNode.end()) return false;
    for (const std::vector<int>* list : found->second)
      if (contains(*list, propertyId)) return true;
    return false;
  }
};

// A face of a split-side element as the split mesh names it: its nodes and
// its key with the duplicates in place of their originals, the key ascending
// again. The order of the face records is kept.
void followSplit(config::ThermalSurfaceFace& face, const std::map<int, int>& duplicates) {
  const auto rename = [&duplicates](int& id) {
    const auto duplicate = duplicates.find(id);
    if (duplicate != duplicates.end()) id = duplicate->second;
  };
  for (int& id : face.nodeIds) rename(id);
  for (int& id : face.key.ids) rename(id);
  std::sort(face.key.ids.begin(), face.key.ids.end());
}

// The face matrix h_equiv * integral N_i N_j dA, row-major over the face's
// nodes in outward order, when the face has mid-side nodes: equal shares of
// its conductance are not its conductance operator there, and the error
// would not shrink with the mesh. Empty for a first-order face. False when
// a face with mid-side nodes cannot be integrated or its rows miss their
// weights.
bool consistentFaceMatrix(const fem::VolumeElement& element, int localFace, double hEquiv,
                          std::vector<double>& face) {
  face.clear();
  fem::Node* nodes[matrix::MAX_FACE_NODES] = {};
  const fem::SurfaceElementType* type = element.setSurfaceNodes(nodes, localFace, fem::VolumeElement::OUTWARD, 0);
  if (type == nullptr || type->no_vertices <= 0 || type->no_nodes <= type->no_vertices) return true;
  matrix::FaceMatrix integrals;
  if (!matrix::integrateFace(nodes, type->no_nodes, hEquiv, integrals) || !(integrals.area > 0.0)) return false;
  face.assign(integrals.M, integrals.M + integrals.n * integrals.n);
  return true;
}

}  // namespace

bool isSplitSideA(const std::string& text) {
  const std::string lower = lowerCase(text);
  return lower == "a" || lower == "side_a";
}

std::string joinIntList(const std::vector<int>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ';';
    text += std::to_string(ids[i]);
  }
  return text;
}

bool prepareInterfaceThermalResistanceNodeSplits(fem::Mesh* mesh,
                                                 const std::vector<config::InterfaceThermalResistanceSpec>& specs,
                                                 std::map<std::string, config::ThermalSurfaceGroup>* groups,
                                                 std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                                 std::vector<config::InterfaceThermalResistanceNodeSplitRow>& splits,
                                                 std::vector<config::InterfaceThermalResistanceSummary>& summaries,
                                                 std::string& error) {
  pairs.clear();
  splits.clear();
  summaries.clear();
  error.clear();
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet) {
    error = "interface thermal resistance requires a valid mesh.";
    return false;
  }
  if (specs.empty()) return true;
  const fem::NodeSet& oldNodes = *mesh->nodeSet;
  const int oldCount = oldNodes.nodes ? oldNodes.no_nodes : 0;

  namespace detail = fem::boundary_face_detail;
  // The faces in key order as positions; the geometry of the few interface
  // faces is computed when they are met.
  const std::vector<std::vector<detail::VolumeFaceSlot>> faceGroups = detail::groupVolumeFacesByKey(mesh);
  const std::vector<fem::VolumeElement>& volumes = mesh->elementSet->volumeElements;
  const auto propertyOf = [&](const detail::VolumeFaceSlot& slot) {
    return elementPropertyId(volumes[static_cast<std::size_t>(slot.element_index)]);
  };
  int largestId = 0;
  for (int i = 0; i < oldCount; ++i) largestId = std::max(largestId, oldNodes.nodes[i].id);
  const long long firstDuplicateId = static_cast<long long>(largestId) + 1;

  std::map<int, int> duplicateOf;  // original id -> duplicate id
  std::map<int, config::InterfaceThermalResistanceNodeSplitRow> splitRows;
  SplitSides sides;
  int faceCounter = 0;

  for (const config::InterfaceThermalResistanceSpec& s : specs) {
    if (!s.enabled) continue;
    CheckedSpec c;
    if (!checkSpec(s, c, error)) return false;
    const std::vector<int>& splitList = c.splitA ? s.side_a_property_ids : s.side_b_property_ids;

    config::InterfaceThermalResistanceSummary summary;
    summary.coupling_name = s.name;
    summary.mode = c.mode;
    summary.split_side = c.side;
    summary.assembly = s.assembly;
    summary.side_a_property_ids = joinIntList(s.side_a_property_ids);
    summary.side_b_property_ids = joinIntList(s.side_b_property_ids);
    summary.h_equiv = c.hEquiv;
    summary.area_resistance = s.area_resistance;
    summary.layer_thermal_conductivity = s.layer_thermal_conductivity;
    summary.layer_thickness = s.layer_thickness;

    int consistentFaces = 0, lumpedFaces = 0;
    std::vector<double> faceMatrix;
    for (const std::vector<detail::VolumeFaceSlot>& slots : faceGroups) {
      if (slots.size() != 2) continue;
      const int p0 = propertyOf(slots[0]);
      const int p1 = propertyOf(slots[1]);
      std::size_t sideA = 0;
      if (contains(s.side_a_property_ids, p0) && contains(s.side_b_property_ids, p1))
        sideA = 0;
      else if (contains(s.side_a_property_ids, p1) && contains(s.side_b_property_ids, p0))
        sideA = 1;
      else
        continue;
      const detail::VolumeFaceReference ra = detail::describeVolumeFaceReference(mesh, slots[sideA]);
      const detail::VolumeFaceReference rb = detail::describeVolumeFaceReference(mesh, slots[1 - sideA]);
      const detail::VolumeFaceReference* a = &ra;
      const detail::VolumeFaceReference* b = &rb;
      const int pa = sideA == 0 ? p0 : p1, pb = sideA == 0 ? p1 : p0;
      summary.interface_face_count += 1;
      summary.interface_area += a->area;
      ++faceCounter;
      const int n = static_cast<int>(a->node_ids.size());
      if (n == 0) continue;
      if (!consistentFaceMatrix(volumes[static_cast<std::size_t>(slots[sideA].element_index)],
                                slots[sideA].local_face_id, c.hEquiv, faceMatrix) ||
          (!faceMatrix.empty() && faceMatrix.size() != static_cast<std::size_t>(n) * n)) {
        error = "interface thermal resistance '" + s.name + "' cannot integrate its face of element " +
                std::to_string(a->element_id) + ".";
        return false;
      }
      ++(faceMatrix.empty() ? lumpedFaces : consistentFaces);
      for (int k = 0; k < n; ++k) {
        const int id = a->node_ids[static_cast<std::size_t>(k)];
        auto found = duplicateOf.find(id);
        if (found == duplicateOf.end()) {
          const int at = oldNodes.indexOf(id);
          if (at < 0) {
            error = "interface thermal resistance could not find original node ID " + std::to_string(id) + ".";
            return false;
          }
          // Duplicates are numbered on from the largest id; past the int
          // range they would wrap onto other nodes.
          if (largestId == std::numeric_limits<int>::max()) {
            error = "interface thermal resistance '" + s.name + "' cannot number its duplicate nodes: they take the "
                    "ids from " + std::to_string(firstDuplicateId) + " on (after the largest node id " +
                    std::to_string(firstDuplicateId - 1) + "), and the duplicate of node " + std::to_string(id) +
                    " would pass 2147483647, the largest id a mesh can hold.";
            return false;
          }
          found = duplicateOf.emplace(id, ++largestId).first;
          const fem::Node& node = oldNodes.nodes[at];
          splitRows[id] = {s.name, c.side, id, found->second, node.x, node.y, node.z};
        }
        sides.add(id, &splitList);
        config::InterfaceThermalResistanceNodePairRow row;
        row.coupling_name = s.name;
        row.mode = c.mode;
        row.split_side = c.side;
        row.face_index = faceCounter;
        row.side_a_element_id = a->element_id;
        row.side_b_element_id = b->element_id;
        row.side_a_property_id = pa;
        row.side_b_property_id = pb;
        row.side_a_local_face = a->local_face_id;
        row.side_b_local_face = b->local_face_id;
        row.original_node_id = id;
        row.duplicate_node_id = found->second;
        row.node_pair_index = static_cast<int>(pairs.size());
        row.face_node_count = n;
        row.face_area = a->area;
        row.h_equiv = c.hEquiv;
        row.area_resistance = s.area_resistance;
        row.layer_thermal_conductivity = s.layer_thermal_conductivity;
        row.layer_thickness = s.layer_thickness;
        row.face_conductance = row.face_area * c.hEquiv;
        if (faceMatrix.empty()) {
          row.node_pair_conductance = row.face_conductance * (1.0 / n);
        } else {
          const auto begin = faceMatrix.begin() + static_cast<std::ptrdiff_t>(k) * n;
          row.face_matrix_row.assign(begin, begin + n);
          for (double v : row.face_matrix_row) row.node_pair_conductance += v;
        }
        pairs.push_back(std::move(row));
      }
    }
    // The summary names the assembly its faces were stamped with.
    if (consistentFaces > 0)
      summary.assembly = lumpedFaces > 0 ? "shared_node_pair_lumped_and_consistent" : "shared_node_pair_consistent";
    summaries.push_back(std::move(summary));
  }
  if (duplicateOf.empty()) return true;

  // The new node array: the originals at their places, then the duplicates
  // in ascending id (= ascending order of their new ids, all above the
  // originals) so that the array stays sorted by id.
  std::vector<std::pair<int, int>> appended;  // duplicate id, original id
  for (const auto& [original, duplicate] : duplicateOf) appended.emplace_back(duplicate, original);
  std::sort(appended.begin(), appended.end());
  const int newCount = oldCount + static_cast<int>(appended.size());
  auto fresh = std::make_unique<fem::NodeSet>(newCount);
  fresh->nodes = std::make_unique<fem::Node[]>(static_cast<std::size_t>(newCount));
  std::unordered_map<int, int> newIndex;
  newIndex.reserve(static_cast<std::size_t>(newCount) * 2);
  for (int i = 0; i < oldCount; ++i) {
    fem::Node& from = oldNodes.nodes[i];
    fem::Node& to = fresh->nodes[i];
    to.initialize(from.id, from.x, from.y, from.z);
    to.nodeType = from.nodeType;
    // Values set before numbering (given temperatures) stay with the node.
    to.potential = std::move(from.potential);
    newIndex[from.id] = i;
  }
  for (std::size_t k = 0; k < appended.size(); ++k) {
    const int at = oldCount + static_cast<int>(k);
    const fem::Node& original = oldNodes.nodes[oldNodes.indexOf(appended[k].second)];
    fem::Node& to = fresh->nodes[at];
    to.initialize(appended[k].first, original.x, original.y, original.z);
    // Boundary marks (a given temperature among them) carry over.
    to.nodeType = original.nodeType;
    newIndex[appended[k].first] = at;
  }
  const auto newNode = [&](int id) -> fem::Node* {
    const auto found = newIndex.find(id);
    return found != newIndex.end() ? &fresh->nodes[found->second] : nullptr;
  };
  // Master links: an original keeps its master; a duplicate follows the
  // master's duplicate when the master was split too, else the master.
  for (int i = 0; i < oldCount; ++i) {
    const fem::Node* master = oldNodes.nodes[i].master;
    if (master == nullptr) continue;
    fresh->nodes[i].master = newNode(master->id);
    const auto duplicate = duplicateOf.find(oldNodes.nodes[i].id);
    if (duplicate == duplicateOf.end()) continue;
    const auto masterDuplicate = duplicateOf.find(master->id);
    newNode(duplicate->second)->master =
        newNode(masterDuplicate != duplicateOf.end() ? masterDuplicate->second : master->id);
  }

  // Every split-side element that uses an interface node takes its
  // duplicate there, whether it owns an interface face or touches the
  // interface at an edge or a corner only: otherwise heat would flow
  // around the resistance through that node.
  std::map<int, std::map<int, int>> rewired;  // element id -> original id -> duplicate id
  // Volume elements by the duplicated original nodes they use, with their
  // original ids: the surface elements below find their owners here.
  std::unordered_map<int, std::vector<const fem::VolumeElement*>> usersOf;
  std::unordered_map<const fem::VolumeElement*, std::set<int>> originalIdsOf;
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const int property = elementPropertyId(element);
    for (fem::Node*& node : element.nodes) {
      if (node == nullptr) continue;
      const int id = node->id;
      const auto duplicate = duplicateOf.find(id);
      if (duplicate != duplicateOf.end()) {
        std::set<int>& ids = originalIdsOf[&element];
        if (ids.empty())
          for (const fem::Node* n : element.nodes)
            if (n != nullptr) ids.insert(n->id);
        usersOf[id].push_back(&element);
      }
      if (element.elementType != nullptr && duplicate != duplicateOf.end() && sides.takesDuplicate(id, property)) {
        node = newNode(duplicate->second);
        rewired[element.id][id] = duplicate->second;
      } else {
        node = newNode(id);
      }
    }
  }
  // A surface element on an outer face of the split side belongs to that
  // side: its film or flux share at an interface node must reach the
  // duplicate, not the far side of the resistance. A face owned by elements
  // of both sides (one lying on the interface itself) keeps the originals.
  for (fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
    const std::map<int, int>* takeDuplicates = nullptr;
    const fem::Node* interfaceNode = nullptr;
    for (const fem::Node* node : element.nodes)
      if (node != nullptr && usersOf.count(node->id) != 0) interfaceNode = node;
    if (interfaceNode != nullptr) {
      bool onlySplitSideOwners = true;
      for (const fem::VolumeElement* owner : usersOf.at(interfaceNode->id)) {
        const std::set<int>& ownerIds = originalIdsOf.at(owner);
        bool owns = true;
        for (const fem::Node* node : element.nodes)
          if (node != nullptr && ownerIds.count(node->id) == 0) owns = false;
        if (!owns) continue;
        const auto map = rewired.find(owner->id);
        if (map == rewired.end()) {
          onlySplitSideOwners = false;
        } else if (takeDuplicates == nullptr) {
          takeDuplicates = &map->second;
        }
      }
      if (!onlySplitSideOwners) takeDuplicates = nullptr;
    }
    for (fem::Node*& node : element.nodes) {
      if (node == nullptr) continue;
      const auto duplicate = takeDuplicates != nullptr ? takeDuplicates->find(node->id) : std::map<int, int>::const_iterator();
      node = newNode(takeDuplicates != nullptr && duplicate != takeDuplicates->end() ? duplicate->second : node->id);
    }
  }

  // Group faces owned by a rewired element name its duplicates, in their
  // node lists and in their keys, as the faces extracted from the split mesh
  // do: the surface reports match the two by key.
  if (groups != nullptr && !rewired.empty())
    for (auto& [name, group] : *groups)
      for (config::ThermalSurfaceFace& face : group.faces) {
        const auto element = rewired.find(face.ownerElementId);
        if (element != rewired.end()) followSplit(face, element->second);
      }

  for (auto& [original, row] : splitRows) splits.push_back(std::move(row));
  for (config::InterfaceThermalResistanceSummary& summary : summaries) {
    std::set<int> distinct;
    for (const config::InterfaceThermalResistanceNodePairRow& row : pairs)
      if (row.coupling_name == summary.coupling_name) distinct.insert(row.duplicate_node_id);
    summary.duplicated_node_count = static_cast<int>(distinct.size());
  }

  mesh->no_nodes = newCount;
  for (const auto& [original, duplicate] : duplicateOf) mesh->splitNodeOriginals[duplicate] = original;
  // Last, so that what is derived afterwards sees the whole split.
  mesh->setNodeSet(std::move(fresh));
  return true;
}

namespace {

// An enabled interface resistance without a face between its two sides is
// not in the solved system at all; the user is told which one and why.
void warnInterfacesWithoutFaces(fem::Mesh* mesh, const std::vector<config::InterfaceThermalResistanceSpec>& specs,
                                const std::vector<config::InterfaceThermalResistanceSummary>& summaries) {
  std::set<int> properties;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
    properties.insert(elementPropertyId(element));
  const auto anyElement = [&](const std::vector<int>& ids) {
    for (int id : ids)
      if (properties.count(id) != 0) return true;
    return false;
  };
  std::size_t next = 0;  // one summary per enabled interface resistance, in input order
  for (const config::InterfaceThermalResistanceSpec& spec : specs) {
    if (!spec.enabled) continue;
    if (next >= summaries.size()) return;
    const config::InterfaceThermalResistanceSummary& summary = summaries[next++];
    if (summary.interface_face_count > 0) continue;
    const std::string head = "interface thermal resistance '" + spec.name + "' applies to nothing: ";
    if (!anyElement(spec.side_a_property_ids))
      utility::warn(head + "no volume element has a side_a property id (" + summary.side_a_property_ids + ").");
    else if (!anyElement(spec.side_b_property_ids))
      utility::warn(head + "no volume element has a side_b property id (" + summary.side_b_property_ids + ").");
    else
      utility::warn(head + "no face is shared by an element of side_a (property ids " + summary.side_a_property_ids +
                    ") and one of side_b (property ids " + summary.side_b_property_ids +
                    "); volumes that touch without sharing their nodes make no interface.");
  }
}

}  // namespace

bool splitInterfaceNodesOfRun(fem::Mesh* mesh, std::string& error) {
  config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  input.interface_resistance_node_pairs.clear();
  input.interface_resistance_node_splits.clear();
  input.interface_resistance_summaries.clear();
  std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
  std::vector<config::InterfaceThermalResistanceNodeSplitRow> splits;
  std::vector<config::InterfaceThermalResistanceSummary> summaries;
  if (!prepareInterfaceThermalResistanceNodeSplits(mesh, input.interface_thermal_resistances,
                                                   &input.thermal_surface_groups, pairs, splits, summaries, error))
    return false;
  warnInterfacesWithoutFaces(mesh, input.interface_thermal_resistances, summaries);
  // The stamp after numbering completes the rows and writes the reports.
  if (!pairs.empty()) {
    input.interface_resistance_node_pairs = std::move(pairs);
    input.interface_resistance_node_splits = std::move(splits);
    input.interface_resistance_summaries = std::move(summaries);
  }
  return true;
}

bool writeInterfaceThermalResistanceNodeSplitsCsv(
    const char* path, const std::vector<config::InterfaceThermalResistanceNodeSplitRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs("coupling_name,split_side,original_node_id,duplicate_node_id,x,y,z\n", f);
  for (const config::InterfaceThermalResistanceNodeSplitRow& r : rows)
    std::fprintf(f, "%s,%s,%d,%d,%.15e,%.15e,%.15e\n", io::csvCell(r.coupling_name).c_str(), r.split_side.c_str(),
                 r.original_node_id, r.duplicate_node_id, r.x, r.y, r.z);
  return io::closeWritten(f, path);
}

}  // namespace thermal_analysis
