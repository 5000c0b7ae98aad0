// The contact search: boundary faces grouped by pair, slave nodes with
// their tributary areas, master faces with normals towards the slave side,
// and for every slave node the closest master point and its penalty state.
// The search is brute force over the faces of one pair.
#include "assembly/ContactSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementTables.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/ModelSize.h"

namespace contact {
namespace detail {

namespace {

// Component k of the node's displacement: its solved unknown (scaled by the
// variable's value) when the vector holds that equation, else its given value.
double displacementComponent(const fem::Node& node, int k, const std::vector<double>& displacement) {
  // A node without a potential has neither unknown nor given components and counts as unmoved.
  if (!node.potential) return 0.0;
  const fem::Variable* unknown = node.potential->findVariable(
      static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_UNKNOWN + k));
  // An unknown takes precedence over a given value of the same component.
  if (unknown != nullptr) {
    const int e = unknown->number();
    // An equation beyond the vector gives zero. This is what makes an empty vector mean "given
    // displacements only" for the callers.
    return e >= 1 && e <= static_cast<int>(displacement.size())
               ? unknown->value * displacement[static_cast<std::size_t>(e - 1)]
               : 0.0;
  }
  const fem::Variable* given = node.potential->findVariable(
      static_cast<fem::Variable::VARIABLE_TYPE>(fem::Variable::DISPLACEMENT_X_GIVEN + k));
  return given != nullptr ? given->value : 0.0;
}

const fem::Node* findNode(const NodeMap& nodes, int id) {
  const auto it = nodes.find(id);
  return it != nodes.end() ? it->second : nullptr;
}

Vec3 faceNormal(const fem::BoundaryFace& face) { return {face.normal[0], face.normal[1], face.normal[2]}; }

}  // namespace

// Three node ids alone could also be a triangle. The face must have been extended by the mid node
// step, which records its id, and its normal must lie nearer the x-y plane than the z axis.
bool isQuadraticLineFace(const fem::BoundaryFace& face, const QuadraticLineFaces& quadraticLines) {
  return face.node_ids.size() == 3 && std::fabs(face.normal[2]) < 0.5 && quadraticLines.count(face.face_id) > 0;
}

// Inserts the mid node into two-node faces that lie on an edge of a quadratic surface element. It
// changes `faces` in place and returns the number changed; a second call leaves the extended faces
// alone, as they no longer have two nodes.
int augmentLineBoundaryFacesWithSecondOrderMidNodes(fem::Mesh* mesh, std::vector<fem::BoundaryFace>& faces,
                                                    QuadraticLineFaces* changed) {
  using fem::SurfaceElementType;
  using table::SurfaceElementTables;
  if (mesh == nullptr || !mesh->elementSet) return 0;
  // Mid node of every quadratic element edge, keyed by its end node ids.
  std::map<std::pair<int, int>, int> midNodes;
  for (const fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
    const fem::ElementType* type = element.elementType;
    const std::int32_t(*edges)[2] = nullptr;
    const std::uint16_t* mids = nullptr;
    int edgeCount = 0;
    // Element types not named here keep an edge count of zero and add no mid nodes.
    if (type == &SurfaceElementType::TRIANGLE_N6E3) {
      edges = SurfaceElementTables::edge_nodes_of_LT;
      mids = SurfaceElementTables::mid_node_of_L_Triangle;
      edgeCount = 3;
    } else if (type == &SurfaceElementType::QUAD_N8E4 || type == &SurfaceElementType::QUAD_N8E10 ||
               type == &SurfaceElementType::QUAD_N9E12) {
      edges = SurfaceElementTables::edge_nodes_of_LQ;
      mids = SurfaceElementTables::mid_node_of_LQ;
      edgeCount = 4;
    }
    const int n = element.no_nodes();
    for (int e = 0; e < edgeCount; ++e) {
      // The tables number the element's nodes from 1.
      const int a = edges[e][0] - 1, b = edges[e][1] - 1, m = mids[e] - 1;
      // Skips edges whose table entries reach past the nodes this element holds.
      if (a >= n || b >= n || m >= n) continue;
      const fem::Node* first = element.nodes[static_cast<std::size_t>(a)];
      const fem::Node* second = element.nodes[static_cast<std::size_t>(b)];
      const fem::Node* mid = element.nodes[static_cast<std::size_t>(m)];
      if (first == nullptr || second == nullptr || mid == nullptr) continue;
      // The ordered pair makes the edge 7-3 and the edge 3-7 the same key, so a face finds its
      // edge whichever way round it runs.
      midNodes[std::minmax(first->id, second->id)] = mid->id;
    }
  }
  if (midNodes.empty()) return 0;
  int count = 0;
  for (fem::BoundaryFace& face : faces) {
    if (face.node_ids.size() != 2) continue;
    const int first = face.node_ids[0], second = face.node_ids[1];
    const auto it = midNodes.find(std::minmax(first, second));
    // A mid node equal to an end would make a segment without length.
    if (it == midNodes.end() || it->second == first || it->second == second) continue;
    // The mid node goes between the ends because the closest point search walks the points in
    // order as a chain.
    face.node_ids = {first, it->second, second};
    if (changed != nullptr) changed->insert(face.face_id);
    ++count;
  }
  return count;
}

// Maps node ids to pointers into the mesh's own node array, so the map is valid while that array
// stays in place. A missing mesh or node set gives an empty map, and of two nodes with one id the
// first is kept.
NodeMap buildNodeMap(fem::Mesh* mesh) {
  NodeMap nodes;
  if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return nodes;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    fem::Node* node = &mesh->nodeSet->nodes[i];
    nodes.emplace(node->id, node);
  }
  return nodes;
}

Vec3 displacementOf(const fem::Node& node, const std::vector<double>& displacement) {
  return {displacementComponent(node, 0, displacement), displacementComponent(node, 1, displacement),
          displacementComponent(node, 2, displacement)};
}

Vec3 currentPosition(const fem::Node& node, const std::vector<double>& displacement, bool deformed) {
  const Vec3 p{node.x, node.y, node.z};
  return deformed ? p + displacementOf(node, displacement) : p;
}

// The plain mean of the nodes, not weighted by area. Nodes missing from the map are left out of
// both sum and count, and no nodes at all give the origin.
Vec3 computeSlaveCentroid(const std::vector<const fem::BoundaryFace*>& faces, const NodeMap& nodes,
                          const std::vector<double>& displacement, bool deformed) {
  std::set<int> seen;
  Vec3 sum;
  int count = 0;
  for (const fem::BoundaryFace* face : faces)
    for (int id : face->node_ids) {
      // Neighbouring faces share nodes; without this check shared nodes would pull the mean
      // towards themselves.
      if (!seen.insert(id).second) continue;
      const fem::Node* node = findNode(nodes, id);
      if (node == nullptr) continue;
      sum = sum + currentPosition(*node, displacement, deformed);
      ++count;
    }
  return count > 0 ? (1.0 / count) * sum : Vec3{};
}

// Collects the area per node over all faces first, then builds one entry per node, so a node
// shared by several faces appears once with its summed area. The entries come in ascending node
// id, the order of the map.
std::vector<SlaveNodeContactData> buildSlaveNodes(const std::vector<const fem::BoundaryFace*>& faces,
                                                  const NodeMap& nodes, const std::vector<double>& displacement,
                                                  bool deformed, const QuadraticLineFaces& quadraticLines) {
  // Each face shares its area among its nodes; the mid node of a quadratic
  // line takes two thirds, as the quadratic shape functions integrate.
  std::map<int, double> areas;
  for (const fem::BoundaryFace* face : faces) {
    const double A = face->area;
    if (isQuadraticLineFace(*face, quadraticLines)) {
      // Example: a line of area 6 gives 1, 4 and 1 to its first, mid and last node.
      areas[face->node_ids[0]] += A / 6.0;
      areas[face->node_ids[1]] += 2.0 * A / 3.0;
      areas[face->node_ids[2]] += A / 6.0;
    } else {
      // Equal shares: a two-node line of area 6 gives 3 to each end.
      for (int id : face->node_ids) areas[id] += A / static_cast<double>(face->node_ids.size());
    }
  }
  std::vector<SlaveNodeContactData> slaves;
  for (const auto& [id, area] : areas) {
    const fem::Node* node = findNode(nodes, id);
    if (node == nullptr) continue;
    SlaveNodeContactData slave;
    slave.node_id = id;
    slave.reference[0] = node->x;
    slave.reference[1] = node->y;
    slave.reference[2] = node->z;
    const Vec3 p = currentPosition(*node, displacement, deformed);
    slave.current[0] = p.x;
    slave.current[1] = p.y;
    slave.current[2] = p.z;
    slave.area = area;
    slaves.push_back(slave);
  }
  return slaves;
}

// Builds points, box, normal and area of the master faces. The points follow the displacements
// when `deformed` is set, and the box and the normals computed from points follow with them.
std::vector<MasterFaceContactData> buildMasterFaces(const std::vector<const fem::BoundaryFace*>& faces,
                                                    const MasterSides& sides, const NodeMap& nodes,
                                                    const std::vector<double>& displacement, bool deformed,
                                                    const QuadraticLineFaces& quadraticLines) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<MasterFaceContactData> masters;
  for (const fem::BoundaryFace* face : faces) {
    MasterFaceContactData m;
    m.face_id = face->face_id;
    m.boundary_group_id = face->boundary_group_id;
    m.parent_element_id = face->parent_element_id;
    m.local_face_id = face->local_face_id;
    m.node_ids = face->node_ids;
    // Reversed infinite bounds let the first point set both corners without a special case.
    m.box_min = {inf, inf, inf};
    m.box_max = {-inf, -inf, -inf};
    for (int id : face->node_ids) {
      const fem::Node* node = findNode(nodes, id);
      if (node == nullptr) continue;
      const Vec3 p = currentPosition(*node, displacement, deformed);
      m.points.push_back(p);
      m.box_min = {std::min(m.box_min.x, p.x), std::min(m.box_min.y, p.y), std::min(m.box_min.z, p.z)};
      m.box_max = {std::max(m.box_max.x, p.x), std::max(m.box_max.y, p.y), std::max(m.box_max.z, p.z)};
    }
    m.quadratic_line = isQuadraticLineFace(*face, quadraticLines);
    const std::size_t count = m.points.size();
    // A quadratic line takes centroid, normal and area from the boundary face as stored, even when
    // its points are moved by displacements.
    if (m.quadratic_line) {
      m.centroid = {face->centroid[0], face->centroid[1], face->centroid[2]};
      m.normal = faceNormal(*face);
      m.area = face->area;
    } else {
      if (count > 1) {
        Vec3 sum;
        for (const Vec3& p : m.points) sum = sum + p;
        m.centroid = (1.0 / static_cast<double>(count)) * sum;
      }
      if (count == 2) {
        const Vec3 d = m.points[1] - m.points[0];
        m.area = std::sqrt(dot(d, d));
        const double length = std::sqrt(d.x * d.x + d.y * d.y);
        // The direction turned a quarter to the left in the x-y plane: d=(2,0,0) gives (0,1,0). A
        // line along z has no such normal and keeps zero until the fallback below. Which side is
        // right is settled by orientTowardsSlave.
        m.normal = length > 0.0 ? Vec3{-d.y / length, d.x / length, 0.0} : Vec3{};
      } else if (count >= 3) {
        Vec3 sum;
        for (std::size_t i = 1; i + 1 < count; ++i) {
          // The length of w is twice the triangle's area, so summing the vectors weights each
          // triangle's normal by its area. A unit square gives (0,0,1) twice: area 0.5 + 0.5 = 1
          // and normal (0,0,1) after scaling.
          const Vec3 w = cross(m.points[i] - m.points[0], m.points[i + 1] - m.points[0]);
          m.area += 0.5 * std::sqrt(dot(w, w));
          sum = sum + w;
        }
        const double length = std::sqrt(dot(sum, sum));
        m.normal = length > 0.0 ? (1.0 / length) * sum : Vec3{};
      }
    }
    // Written as "not greater than zero" so that a normal that is not a number also falls back to
    // the stored one.
    if (!(dot(m.normal, m.normal) > 0.0)) m.normal = faceNormal(*face);
    // Must follow the fallback, as the stored normal needs the same orientation. The sign of the
    // normal gap depends on it.
    m.normal = orientTowardsSlave(m.normal, *face, sides);
    // A face with fewer than two points found in the map offers nothing to measure against and is
    // dropped, so the result can be shorter than `faces` or empty.
    if (count > 1) masters.push_back(std::move(m));
  }
  return masters;
}

}  // namespace detail

namespace {

using contact::NodeMap;

bool containsNode(const MasterFaceContactData& face, int id) {
  return std::find(face.node_ids.begin(), face.node_ids.end(), id) != face.node_ids.end();
}

// A cheap test before the closest point is computed. The box grown by d contains the points within
// d of the face, so a face it rejects is farther away than d.
bool insideGrownBox(const MasterFaceContactData& face, const Vec3& s, double d) {
  return face.box_min.x - d <= s.x && s.x <= face.box_max.x + d && face.box_min.y - d <= s.y &&
         s.y <= face.box_max.y + d && face.box_min.z - d <= s.z && s.z <= face.box_max.z + d;
}

// A bent quadratic line has three points that are not collinear, and closestPointOnFace would take
// them for a triangle and fill in its inside.
Vec3 closestPointOn(const MasterFaceContactData& face, const Vec3& s) {
  return face.quadratic_line ? detail::closestPointOnPolyline(s, face.points)
                             : detail::closestPointOnFace(s, face.points);
}

struct Closest {
  const MasterFaceContactData* face = nullptr;
  Vec3 point;
  double distance2 = 0.0;
};

// Pass 1: faces without the node and, with a search distance, whose grown
// box holds it. Pass 2, only when pass 1 found none: every face.
Closest findClosestFace(const std::vector<MasterFaceContactData>& masters, int nodeId, const Vec3& s,
                        double searchDistance) {
  Closest best;
  const auto consider = [&](const MasterFaceContactData& face) {
    const Vec3 c = closestPointOn(face, s);
    const double d2 = squaredDistance(s, c);
    // Strictly closer, so of equally distant faces the first in the list stands and the result
    // does not depend on anything but their order.
    if (best.face == nullptr || d2 < best.distance2) best = {&face, c, d2};
  };
  for (const MasterFaceContactData& face : masters) {
    // A node that belongs to a master face would find itself there at distance zero.
    if (containsNode(face, nodeId)) continue;
    if (searchDistance > 0.0 && !insideGrownBox(face, s, searchDistance)) continue;
    consider(face);
  }
  if (best.face == nullptr)
    for (const MasterFaceContactData& face : masters) consider(face);
  return best;
}

// Turns the closest point into the record of one slave node. `closest.face` must not be null, and
// its normal must already point to the slave side.
ContactState makeState(int pairIndex, const config::CONTACT_PAIR& pair, const SlaveNodeContactData& slave,
                       const Vec3& s, const Closest& closest, double size) {
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  const Vec3& c = closest.point;
  const Vec3& n = closest.face->normal;
  ContactState state;
  state.pair_index = pairIndex;
  state.pair_name = pair.NAME;
  state.slave_node_id = slave.node_id;
  state.master_face_id = closest.face->face_id;
  const double sp[3] = {s.x, s.y, s.z}, cp[3] = {c.x, c.y, c.z}, np[3] = {n.x, n.y, n.z};
  for (int k = 0; k < 3; ++k) {
    state.slave_point[k] = sp[k];
    state.closest_point[k] = cp[k];
    state.master_normal[k] = np[k];
  }
  // Positive when the node is open. With normal (0,0,1) and the node 0.01 below its closest point
  // the gap is -0.01 and the penetration 0.01.
  state.normal_gap = dot(n, s - c);
  state.distance = std::sqrt(closest.distance2);
  state.slave_area = slave.area;
  state.penetration = std::max(-state.normal_gap, 0.0);
  // The two settings add up: 1000 per area on an area of 0.5 plus 200 gives 700. Negative sums are
  // cut to zero, which means no spring.
  state.penalty_stiffness =
      std::max(settings.PENALTY_STIFFNESS_PER_AREA * slave.area + settings.PENALTY_STIFFNESS, 0.0);
  state.over_master = liesOverMaster(s, c, n, pair.CONTACT_TOLERANCE, size);
  // A node open by less than the tolerance already counts as active, so active does not imply a
  // penetration.
  state.active = state.normal_gap < pair.CONTACT_TOLERANCE && state.over_master;
  if (state.active && state.penalty_stiffness > 0.0 && state.penetration > 0.0) {
    // With stiffness 700 and penetration 0.01 the force is 7, and on an area of 0.5 the pressure
    // is 14. An active node that is still open keeps zero force.
    const double F = state.penalty_stiffness * state.penetration;
    for (int k = 0; k < 3; ++k) state.force[k] = F * np[k];
    state.contact_pressure = slave.area > 0.0 ? F / slave.area : 0.0;
  }
  return state;
}

// The result points into `faces`, which must outlive it and must not grow or move meanwhile.
std::vector<const fem::BoundaryFace*> facesOfGroup(const std::vector<fem::BoundaryFace>& faces, int group) {
  std::vector<const fem::BoundaryFace*> selected;
  for (const fem::BoundaryFace& face : faces)
    if (face.boundary_group_id == group) selected.push_back(&face);
  return selected;
}

}  // namespace

bool liesOverMaster(const Vec3& slave, const Vec3& closest, const Vec3& normal, double tolerance, double size) {
  // The closest point carries the rounding of the coordinates it is
  // computed from: a sideways offset within it is rounding, not a distance.
  const Vec3 offset = slave - closest;
  // Removes the part along the normal, which assumes unit length: an offset of (0.3,0,0.4) with
  // normal (0,0,1) leaves 0.3. With a zero normal the whole distance counts as sideways.
  const Vec3 sideways = offset - dot(normal, offset) * normal;
  return std::sqrt(dot(sideways, sideways)) <= std::max(tolerance, 0.0) + fem::kRoundingOfPlaces * size;
}

// Taken over the nodes as given, without displacements. It scales the rounding allowance in
// liesOverMaster.
double modelSize(const NodeMap& nodes) {
  fem::ModelBox box;
  for (const auto& entry : nodes) box.add(*entry.second);
  return box.size();
}

// Runs the whole search, pair by pair, and appends the states in the order of the pairs. `states`
// is emptied first, so a false return leaves no results of an earlier call; true says that there
// are states, not that one of them is active.
bool computeConfiguredContactStates(fem::Mesh* mesh, const std::vector<double>& displacement,
                                    std::vector<ContactState>& states, bool verbose) {
  states.clear();
  const config::CONTACT_INPUT& settings = conditions.contact_input;
  if (mesh == nullptr || settings.ENABLED == 0 || settings.CONTACT_PAIRS.empty()) return false;

  // A copy, because the next step rewrites node lists and the mesh's own faces must stay as they
  // are.
  std::vector<fem::BoundaryFace> faces = *fem::boundaryFacesOf(mesh);
  if (faces.empty()) {
    if (verbose) utility::Checker::printCheck("ContactSearch skipped: no boundary faces.\n");
    return false;
  }
  detail::QuadraticLineFaces quadraticLines;
  // Has to come before the faces are grouped: slaves and masters of a pair both need the mid
  // nodes, and the groups point to these faces.
  const int augmented = detail::augmentLineBoundaryFacesWithSecondOrderMidNodes(mesh, faces, &quadraticLines);
  if (verbose && augmented > 0)
    utility::Checker::printCheck("ContactSearch: augmented second-order line contact faces=%d.\n", augmented);
  const NodeMap nodes = detail::buildNodeMap(mesh);
  const double size = modelSize(nodes);

  int totalActive = 0;
  for (std::size_t p = 0; p < settings.CONTACT_PAIRS.size(); ++p) {
    const config::CONTACT_PAIR& pair = settings.CONTACT_PAIRS[p];
    const int index = static_cast<int>(p) + 1;
    const std::vector<const fem::BoundaryFace*> slaveFaces = facesOfGroup(faces, pair.SLAVE_SMAT_ID);
    const std::vector<const fem::BoundaryFace*> masterFaces = facesOfGroup(faces, pair.MASTER_SMAT_ID);
    if (slaveFaces.empty() || masterFaces.empty()) {
      if (verbose)
        utility::Checker::printCheck("ContactSearch pair %d (%s) skipped: slave faces=%d, master faces=%d.\n", index,
                                     pair.NAME.c_str(), static_cast<int>(slaveFaces.size()),
                                     static_cast<int>(masterFaces.size()));
      // Skipped pairs still use up their index, so pair_index keeps matching the position in the
      // settings.
      continue;
    }
    const bool deformed = pair.USE_DEFORMED_CONFIGURATION != 0;
    // The sides are judged on the mesh as given, by the bodies the faces
    // bound: neither a load nor a given displacement that presses the slave
    // through its master may turn the normals round and hide the penetration.
    const detail::MasterSides sides = detail::findMasterSides(
        mesh, slaveFaces, masterFaces, detail::computeSlaveCentroid(slaveFaces, nodes, {}, false), quadraticLines);
    // Slaves and masters must be built with the same displacements and the same `deformed` flag,
    // or the gap would mix two configurations.
    const std::vector<SlaveNodeContactData> slaves =
        detail::buildSlaveNodes(slaveFaces, nodes, displacement, deformed, quadraticLines);
    const std::vector<MasterFaceContactData> masters =
        detail::buildMasterFaces(masterFaces, sides, nodes, displacement, deformed, quadraticLines);

    int pairStates = 0, pairActive = 0, beside = 0;
    double minGap = 0.0;
    // The check is needed because makeState reads the closest face, and with no masters there is
    // none.
    if (!masters.empty()) {
      for (const SlaveNodeContactData& slave : slaves) {
        const Vec3 s{slave.current[0], slave.current[1], slave.current[2]};
        const Closest closest = findClosestFace(masters, slave.node_id, s, pair.SEARCH_DISTANCE);
        states.push_back(makeState(index, pair, slave, s, closest, size));
        const ContactState& state = states.back();
        // The first state sets the minimum; starting from zero would hide that all gaps are open.
        minGap = pairStates == 0 ? state.normal_gap : std::min(minGap, state.normal_gap);
        ++pairStates;
        if (state.active) ++pairActive;
        if (!state.over_master) ++beside;
      }
    }
    totalActive += pairActive;
    if (verbose)
      utility::Checker::printCheck(
          "ContactSearch pair %d (%s): slave faces=%d, master faces=%d, slave nodes=%d, states=%d, active=%d, "
          "min_gap=%.6e.\n",
          index, pair.NAME.c_str(), static_cast<int>(slaveFaces.size()), static_cast<int>(masters.size()),
          static_cast<int>(slaves.size()), pairStates, pairActive, minGap);
    if (verbose && beside > 0)
      utility::Checker::printCheck(
          "ContactSearch pair %d (%s): %d slave nodes lie beside the master (farther sideways from it than the contact "
          "tolerance) and get no spring.\n",
          index, pair.NAME.c_str(), beside);
  }
  if (verbose)
    utility::Checker::printCheck("ContactSearch: states=%d, active=%d.\n", static_cast<int>(states.size()),
                                 totalActive);
  return !states.empty();
}

}  // namespace contact
