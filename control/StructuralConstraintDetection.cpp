#include "control/StructuralConstraintDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/Error.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/ModelSize.h"
#include "core/mesh/Node.h"
#include "linalg/CircleAngle.h"
#include "linalg/CyclicModeExpansion.h"

namespace controller {

const char kCyclicSectorConstraintsCsv[] = "structural_cyclic_sector_constraints.csv";
const char kRadialSupportConstraintsCsv[] = "structural_radial_support_constraints.csv";

namespace {

const double kPi = std::acos(-1.0);

// The side of a record that holds a node on the axis, once for each cut.
const int kAxisSide = 4;

// A node beside the axis: its polar angle in [-pi, pi) and its radius.
struct Candidate {
  int node_id = 0;
  double angle = 0.0;
  double radius = 0.0;
};

// Ids of the nodes of the boundary faces. When the faces are a mesh's
// surface elements (a loaded surface, say) beside its volume elements, the
// unshared volume faces join them: the cut faces and the supported radius
// lie on the whole boundary of the body, not only on the surfaces the input
// marks. Empty means every node.
std::set<int> boundaryNodeIds(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces) {
  std::set<int> ids;
  for (const fem::BoundaryFace& face : faces) ids.insert(face.node_ids.begin(), face.node_ids.end());
  if (mesh != nullptr && mesh->elementSet && !mesh->elementSet->volumeElements.empty() &&
      !mesh->elementSet->surfaceElements.empty()) {
    // The faces no second element shares; only their nodes are needed.
    for (const auto& slot : fem::boundary_face_detail::unpairedVolumeFaces(mesh)) {
      const auto reference = fem::boundary_face_detail::describeVolumeFaceReference(mesh, slot);
      ids.insert(reference.node_ids.begin(), reference.node_ids.end());
    }
  }
  return ids;
}

// The boundary nodes (every node when there are none) farther from the axis
// than the minimum radius, in node-array order. Nodes whose coordinates are
// not finite are no candidates: an infinite radius would set the support.
std::vector<Candidate> candidatesOf(fem::Mesh* mesh, const std::set<int>& boundary, const std::set<int>& excluded,
                                    const std::array<double, 3>& axisPoint, double minRadius) {
  std::vector<Candidate> out;
  const fem::NodeSet& nodes = *mesh->nodeSet;
  const double limit = std::max(minRadius, 0.0);
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (!boundary.empty() && boundary.count(node.id) == 0) continue;
    if (excluded.count(node.id) != 0) continue;
    const double dx = node.x - axisPoint[0];
    const double dy = node.y - axisPoint[1];
    const double r = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(r) || !(r > limit)) continue;
    out.push_back({node.id, math::signedAngle(std::atan2(dy, dx)), r});
  }
  return out;
}

bool hasNodes(const fem::Mesh* mesh) {
  return mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes && mesh->nodeSet->no_nodes > 0;
}

config::STRUCTURAL_CYLINDRICAL_CONSTRAINT recordOf(const Candidate& c, int side, double theta) {
  config::STRUCTURAL_CYLINDRICAL_CONSTRAINT record;
  record.node_id = c.node_id;
  record.side = side;
  record.theta = math::signedAngle(theta);
  record.radius = c.radius;
  record.er = {std::cos(record.theta), std::sin(record.theta), 0.0};
  record.et = {-std::sin(record.theta), std::cos(record.theta), 0.0};
  return record;
}

template <class Block>
void copySettings(const Block& block, config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& record) {
  record.fix_radial = block.FIX_RADIAL;
  record.fix_tangential = block.FIX_TANGENTIAL;
  record.fix_uz = block.FIX_UZ;
  record.radial_value = block.RADIAL_VALUE;
  record.tangential_value = block.TANGENTIAL_VALUE;
  record.uz_value = block.UZ;
  record.penalty_stiffness = block.PENALTY_STIFFNESS;
}

// A full circle has no empty part: its largest gap between node angles is
// about the size of every other one, and the "sector" found would hold two
// neighbouring node rays of a continuous ring. Without an element across the
// gap (nodes alone, a slit ring) that can only be said as a warning.
void warnWhenNoClearGap(const std::vector<double>& gaps, int largest) {
  double second = 0.0;
  for (std::size_t i = 0; i < gaps.size(); ++i)
    if (static_cast<int>(i) != largest) second = std::max(second, gaps[i]);
  const double degrees = 180.0 / kPi;
  const double gap = gaps[static_cast<std::size_t>(largest)];
  if (!(gap < 2.0 * second)) return;
  char text[320];
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC: the largest angular gap between boundary nodes (%.6f deg) is not "
                "clearly larger than the next (%.6f deg); the model looks like a full circle, and the cut faces "
                "found constrain two neighbouring node rays of it",
                gap * degrees, second * degrees);
  utility::warn(text);
}

// The id of an element that reaches across the ray at angle `ray` about the
// axis (nodes on both sides of it, less than half a turn apart), 0 when no
// element does. Across the widest empty gap between the boundary nodes such
// an element means the model closes on itself there.
int elementAcross(const fem::Mesh& mesh, double ray, const std::array<double, 3>& axisPoint, double minRadius) {
  if (!mesh.elementSet) return 0;
  const double limit = std::max(minRadius, 0.0);
  const auto across = [&](const fem::Element& element) {
    double low = 0.0, high = 0.0;
    for (const fem::Node* node : element.nodes) {
      if (node == nullptr) continue;
      const double dx = node->x - axisPoint[0];
      const double dy = node->y - axisPoint[1];
      const double r = std::sqrt(dx * dx + dy * dy);
      if (!std::isfinite(r) || !(r > limit)) continue;
      const double d = math::signedAngle(std::atan2(dy, dx) - ray);
      low = std::min(low, d);
      high = std::max(high, d);
    }
    return low < 0.0 && high > 0.0 && high - low < kPi;
  };
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements)
    if (across(element)) return element.id;
  for (const fem::SurfaceElement& element : mesh.elementSet->surfaceElements)
    if (across(element)) return element.id;
  return 0;
}

// Two boundary nodes at one place, on the first ray (in angle order) that
// has such a pair: the two faces of a slit, which a ring meshed open along
// one ray has. False when no two candidates share a place.
bool slitOf(const fem::Mesh& mesh, const std::vector<Candidate>& candidates, int& first, int& second, double& angle) {
  const fem::NodeSet& nodes = *mesh.nodeSet;
  fem::ModelBox box;
  for (int i = 0; i < nodes.no_nodes; ++i) box.add(nodes.nodes[i]);
  const double rounding = box.rounding();
  struct Place {
    double x, y, z, angle;
    int id;
  };
  std::vector<Place> places;
  for (const Candidate& c : candidates) {
    const int index = nodes.indexOf(c.node_id);
    if (index >= 0)
      places.push_back({nodes.nodes[index].x, nodes.nodes[index].y, nodes.nodes[index].z, c.angle, c.node_id});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.x < b.x; });
  bool found = false;
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size() && places[j].x - places[i].x <= rounding; ++j) {
      const Place &a = places[i], &b = places[j];
      if (std::fabs(a.y - b.y) > rounding || std::fabs(a.z - b.z) > rounding) continue;
      const double at = std::max(a.angle, b.angle);
      if (found && at >= angle) continue;
      found = true;
      angle = at;
      first = std::min(a.id, b.id);
      second = std::max(a.id, b.id);
    }
  return found;
}

// Cyclic constraints tie the two cut faces of an open sector; a model that
// closes on itself has none, and tying two neighbouring node rays of it
// would force them to turn into each other. A ring slit open along one ray
// is such a model too: its slit, not the gap the detection found, is named.
void refuseClosedModel(const fem::Mesh& mesh, const config::STRUCTURAL_CYCLIC_SECTOR_BC& block,
                       const std::vector<Candidate>& candidates, double start, double end) {
  const double degrees = 180.0 / kPi;
  const double gapMiddle = math::signedAngle(end + 0.5 * (start + 2.0 * kPi - end));
  const int element = elementAcross(mesh, gapMiddle, block.AXIS_POINT, block.MIN_RADIUS);
  if (element == 0) return;
  char text[640];
  int first = 0, second = 0;
  double slit = 0.0;
  if (slitOf(mesh, candidates, first, second, slit)) {
    std::snprintf(text, sizeof text,
                  "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the model covers the full circle, slit open along the ray "
                  "at %.6f deg (nodes %d and %d lie at one place on the slit's two faces): a ring slit along one "
                  "ray is no sector and has no cut faces to tie (element %d closes the gap from %.6f deg to %.6f "
                  "deg that the detection took for the open part); turn the switch off",
                  slit * degrees, first, second, element, start * degrees, end * degrees);
  } else {
    std::snprintf(text, sizeof text,
                  "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the model covers the full circle (theta from %.6f deg to "
                  "%.6f deg, and element %d closes the gap between them): it has no cut faces to tie; turn the "
                  "switch off",
                  start * degrees, end * degrees, element);
  }
  utility::refuse(utility::Error::INPUT_ERROR, text);
}

// The boundary nodes (every node when there are none) that lie on the
// axis: nearer to it than the rounding of the model's places, whatever
// MIN_RADIUS leaves out (a user raises that to pass over a small bore).
std::vector<Candidate> axisNodesOf(fem::Mesh* mesh, const std::set<int>& boundary,
                                   const std::array<double, 3>& axisPoint) {
  const fem::NodeSet& nodes = *mesh->nodeSet;
  fem::ModelBox box;
  for (int i = 0; i < nodes.no_nodes; ++i) box.add(nodes.nodes[i]);
  const double rounding = box.rounding();
  std::vector<Candidate> out;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (!boundary.empty() && boundary.count(node.id) == 0) continue;
    const double r = std::hypot(node.x - axisPoint[0], node.y - axisPoint[1]);
    if (r <= rounding) out.push_back({node.id, 0.0, r});
  }
  return out;
}

// A node on the axis lies on both cuts and takes the constraints of both.
// Cuts that hold the tangential motion at 0 are mirror planes: where two of
// them meet (three or more copies) no motion in the plane is left, and on a
// half model, whose two cuts are one line, the motion normal to that line.
// Its radial direction is that of each cut, its radial value 0: it has no
// radius to move along. Cuts that leave the tangential motion free, or give
// it a value, are no mirror planes and say nothing about the axis.
void holdAxisNodes(const std::vector<Candidate>& axisNodes, const config::STRUCTURAL_CYCLIC_SECTOR_BC& block,
                   double start, double end, std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>& records) {
  if (axisNodes.empty()) return;
  if (block.FIX_TANGENTIAL == 0 || block.TANGENTIAL_VALUE != 0.0) {
    utility::Checker::printCheck(
        "STRUCTURAL_CYCLIC_SECTOR_BC: %d node(s) on the axis (node %d first) are left as they are: with %s the "
        "cut faces are no mirror planes, so they hold nothing there\n",
        static_cast<int>(axisNodes.size()), axisNodes.front().node_id,
        block.FIX_TANGENTIAL == 0 ? "FIX_TANGENTIAL 0" : "a TANGENTIAL_VALUE other than 0");
    return;
  }
  for (const Candidate& node : axisNodes)
    for (const double theta : {start, end}) {
      config::STRUCTURAL_CYLINDRICAL_CONSTRAINT record = recordOf(node, kAxisSide, theta);
      copySettings(block, record);
      record.radial_value = 0.0;
      records.push_back(record);
    }
  const bool halfModel = solver::cyclicSectorCount(1, (end - start) * 180.0 / kPi) == 2;
  utility::Checker::printCheck(
      "STRUCTURAL_CYCLIC_SECTOR_BC: %d node(s) on the axis (node %d first) take the constraints of both cut faces "
      "(side %d): held %s%s\n",
      static_cast<int>(axisNodes.size()), axisNodes.front().node_id, kAxisSide,
      halfModel ? "normal to the one cut line" : "in the plane", block.FIX_UZ != 0 ? " and along the axis" : "");
}

}  // namespace

bool writeStructuralCyclicSectorConstraintsCsv(const char* path,
                                               const std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>& records) {
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs("node_id,side,theta_deg,radius,fix_radial,fix_tangential,fix_uz,er_x,er_y,et_x,et_y,penalty_stiffness\n",
             f);
  const double degrees = 180.0 * (1.0 / kPi);
  for (const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& r : records)
    std::fprintf(f, "%d,%d,%.15e,%.15e,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e\n", r.node_id, r.side,
                 r.theta * degrees, r.radius, r.fix_radial, r.fix_tangential, r.fix_uz, r.er[0], r.er[1], r.et[0],
                 r.et[1], r.penalty_stiffness);
  return io::closeWritten(f, path);
}

void buildStructuralCyclicSectorConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces) {
  config::STRUCTURAL_INPUT& input = conditions.structural_input;
  config::STRUCTURAL_CYCLIC_SECTOR_BC& block = input.structural_cyclic_sector_bc;
  std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>& records = input.cyclic_sector_constraints;
  records.clear();
  block.detected_theta_min_deg = block.detected_theta_max_deg = block.detected_sector_deg = 0.0;
  // An earlier run's list must not pass for this one's, switched on or not.
  utility::removeEarlierFile(kCyclicSectorConstraintsCsv);
  if (block.ENABLED == 0 || block.AUTO_DETECT == 0 || !hasNodes(mesh)) return;

  const std::set<int> boundary = boundaryNodeIds(mesh, faces);
  // Nodes on the axis lie on every ray from it: they are on no one cut face.
  const std::vector<Candidate> axisNodes = axisNodesOf(mesh, boundary, block.AXIS_POINT);
  std::set<int> onAxis;
  for (const Candidate& c : axisNodes) onAxis.insert(c.node_id);
  std::vector<Candidate> candidates = candidatesOf(mesh, boundary, onAxis, block.AXIS_POINT, block.MIN_RADIUS);
  const int n = static_cast<int>(candidates.size());
  if (n < 2) {
    utility::Checker::printCheck("STRUCTURAL_CYCLIC_SECTOR_BC: skipped, boundary candidates=%d\n", n);
    return;
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) {
              return a.angle < b.angle || (a.angle == b.angle && a.node_id < b.node_id);
            });

  // The sector is what the largest empty gap between node angles leaves.
  std::vector<double> gaps(static_cast<std::size_t>(n));
  int g = 0;
  double best = -1.0;
  for (int i = 0; i < n; ++i) {
    const double gap = i + 1 < n ? candidates[i + 1].angle - candidates[i].angle
                                 : candidates[0].angle + 2.0 * kPi - candidates[n - 1].angle;
    gaps[static_cast<std::size_t>(i)] = gap;
    if (gap > best) {
      best = gap;
      g = i;
    }
  }
  const double start = candidates[static_cast<std::size_t>((g + 1) % n)].angle;
  const double end = candidates[static_cast<std::size_t>(g)].angle < start
                         ? candidates[static_cast<std::size_t>(g)].angle + 2.0 * kPi
                         : candidates[static_cast<std::size_t>(g)].angle;
  refuseClosedModel(*mesh, block, candidates, start, end);
  warnWhenNoClearGap(gaps, g);
  const double degrees = 180.0 / kPi;
  block.detected_theta_min_deg = start * degrees;
  block.detected_theta_max_deg = end * degrees;
  block.detected_sector_deg = (end - start) * degrees;

  const double tol = std::max(block.ANGLE_TOLERANCE_DEG * kPi / 180.0, 1e-12);
  std::set<int> onSide[2];
  for (const Candidate& c : candidates) {
    double a = c.angle;
    while (a < start - tol) a += 2.0 * kPi;
    while (a > start + 2.0 * kPi) a -= 2.0 * kPi;
    int side;
    double theta;
    if (std::fabs(a - start) <= tol) {
      side = 0;
      theta = start;
    } else if (std::fabs(a - end) <= tol) {
      side = 1;
      theta = end;
    } else {
      continue;
    }
    if (!onSide[side].insert(c.node_id).second) continue;
    config::STRUCTURAL_CYLINDRICAL_CONSTRAINT record = recordOf(c, side, theta);
    copySettings(block, record);
    records.push_back(record);
  }
  holdAxisNodes(axisNodes, block, start, end, records);
  writeStructuralCyclicSectorConstraintsCsv(kCyclicSectorConstraintsCsv, records);
  utility::Checker::printCheck(
      "STRUCTURAL_CYCLIC_SECTOR_BC: detected theta_min=% .6f deg, theta_max=% .6f deg, sector=% .6f deg, "
      "side0_nodes=%d, side1_nodes=%d, constraints=%d, penalty=% .6e\n",
      block.detected_theta_min_deg, block.detected_theta_max_deg, block.detected_sector_deg,
      static_cast<int>(onSide[0].size()), static_cast<int>(onSide[1].size()), static_cast<int>(records.size()),
      block.PENALTY_STIFFNESS);
}

void buildStructuralRadialSupportConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces) {
  config::STRUCTURAL_INPUT& input = conditions.structural_input;
  config::STRUCTURAL_RADIAL_SUPPORT_BC& block = input.structural_radial_support_bc;
  std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>& records = input.radial_support_constraints;
  records.clear();
  block.resolved_target_radius = 0.0;
  utility::removeEarlierFile(kRadialSupportConstraintsCsv);
  if (block.ENABLED == 0 || block.AUTO_DETECT == 0 || !hasNodes(mesh)) return;

  std::set<int> excluded;
  if (block.EXCLUDE_CYCLIC_SECTOR_NODES != 0)
    for (const auto& record : input.cyclic_sector_constraints) excluded.insert(record.node_id);
  const std::vector<Candidate> candidates =
      candidatesOf(mesh, boundaryNodeIds(mesh, faces), excluded, block.AXIS_POINT, block.MIN_RADIUS);
  if (candidates.empty()) {
    utility::Checker::printCheck("STRUCTURAL_RADIAL_SUPPORT_BC: skipped, boundary candidates=0\n");
    return;
  }
  double R = block.TARGET_RADIUS;
  if (!(R > 0.0)) {
    const auto byRadius = [](const Candidate& a, const Candidate& b) { return a.radius < b.radius; };
    R = block.SIDE != 0 ? std::max_element(candidates.begin(), candidates.end(), byRadius)->radius
                        : std::min_element(candidates.begin(), candidates.end(), byRadius)->radius;
  }
  block.resolved_target_radius = R;
  const double tol =
      std::max(std::max(block.RADIUS_TOLERANCE_ABS, 0.0), std::max(block.RADIUS_TOLERANCE_REL, 0.0) * std::fabs(R));
  const int side = block.SIDE == 0 ? 2 : 3;
  std::set<int> recorded;
  for (const Candidate& c : candidates) {
    if (!(std::fabs(c.radius - R) <= tol) || !recorded.insert(c.node_id).second) continue;
    config::STRUCTURAL_CYLINDRICAL_CONSTRAINT record = recordOf(c, side, c.angle);
    copySettings(block, record);
    records.push_back(record);
  }
  writeStructuralCyclicSectorConstraintsCsv(kRadialSupportConstraintsCsv, records);
  utility::Checker::printCheck(
      "STRUCTURAL_RADIAL_SUPPORT_BC: side=%s, target_radius=% .6e, tolerance=% .6e, excluded_cyclic_nodes=%d, "
      "constraints=%d, penalty=% .6e\n",
      block.SIDE == 0 ? "inner" : "outer", R, tol, static_cast<int>(excluded.size()),
      static_cast<int>(records.size()), block.PENALTY_STIFFNESS);
}

}  // namespace controller
