#include "control/CyclicSectorRefusals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/StructuralSurfaceLoads.h"
#include "core/mesh/BoundaryMirror.h"
#include "core/mesh/BoundaryPieces.h"
#include "control/RecordedSector.h"
#include "control/SolvePhase.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"
#include "linalg/CircleAngle.h"
#include "linalg/CyclicModeExpansion.h"
#include "post/SectorLoadMirror.h"

namespace controller {

namespace {

const double kPi = std::acos(-1.0);

bool sectorDetected(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  return record.ANALYSIS_TYPE == 2 && cyclic.ENABLED != 0 && cyclic.detected_sector_deg > 0.0;
}

// A cut-face node: its id, its radius about the axis and where it lies (a
// node at theta_min already turned by the sector's angle).
struct CutNode {
  int id;
  double r, x, y, z;
  double off;  // radians from its cut's half-plane
};

struct CutFaces {
  std::vector<CutNode> low, high;  // at theta_min turned, at theta_max
};

CutFaces cutFacesOf(const config::Conditions& record, const fem::Mesh& mesh) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double cx = cyclic.AXIS_POINT[0], cy = cyclic.AXIS_POINT[1];
  const double turn = cyclic.detected_sector_deg * kPi / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  CutFaces faces;
  const fem::NodeSet* nodes = mesh.nodeSet.get();
  if (nodes == nullptr) return faces;
  for (const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& constraint :
       record.structural_input.cyclic_sector_constraints) {
    const int index = nodes->indexOf(constraint.node_id);
    if (index < 0 || (constraint.side != 0 && constraint.side != 1)) continue;
    const fem::Node& node = nodes->nodes[index];
    const double dx = node.x - cx, dy = node.y - cy;
    const double off = math::signedAngle(std::atan2(dy, dx) - constraint.theta);
    if (constraint.side == 0)
      faces.low.push_back({node.id, constraint.radius, cx + dx * c - dy * s, cy + dx * s + dy * c, node.z, off});
    else
      faces.high.push_back({node.id, constraint.radius, node.x, node.y, node.z, off});
  }
  return faces;
}

// The ids of the cut-face nodes that find no partner: each node at
// theta_min, turned by the sector's angle, takes the nearest free node at
// theta_max within `reach` (radians) times its radius. Both faces share
// their radii, so the nodes at theta_max are looked up in a window of
// radius and the work follows the faces' sizes.
std::vector<int> unpairedCutNodes(CutFaces faces, double reach) {
  std::sort(faces.high.begin(), faces.high.end(), [](const CutNode& a, const CutNode& b) { return a.r < b.r; });
  std::vector<bool> taken(faces.high.size(), false);
  std::vector<int> unpaired;
  for (const CutNode& p : faces.low) {
    const double limit = reach * p.r;
    auto it = std::lower_bound(faces.high.begin(), faces.high.end(), p.r - limit,
                               [](const CutNode& q, double r) { return q.r < r; });
    long best = -1;
    double bestDistance = 0.0;
    for (; it != faces.high.end() && it->r <= p.r + limit; ++it) {
      const long k = it - faces.high.begin();
      if (taken[static_cast<size_t>(k)]) continue;
      const double d = std::sqrt((it->x - p.x) * (it->x - p.x) + (it->y - p.y) * (it->y - p.y) +
                                 (it->z - p.z) * (it->z - p.z));
      if (d <= limit && (best < 0 || d < bestDistance)) {
        best = k;
        bestDistance = d;
      }
    }
    if (best < 0)
      unpaired.push_back(p.id);
    else
      taken[static_cast<size_t>(best)] = true;
  }
  for (size_t k = 0; k < faces.high.size(); ++k)
    if (!taken[k]) unpaired.push_back(faces.high[k].id);
  std::sort(unpaired.begin(), unpaired.end());
  return unpaired;
}

std::string firstIds(const std::vector<int>& ids, size_t most) {
  std::string text;
  for (size_t k = 0; k < ids.size() && k < most; ++k) text += (k == 0 ? "" : ", ") + std::to_string(ids[k]);
  if (ids.size() > most) text += ", ...";
  return text;
}

// Copied around the circle, a shape of the sector repeats from copy to copy
// or changes sign (the latter closes only around an even number of
// copies): its orders are multiples of S, or odd multiples of S/2.
void noteSectorOrders(const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic) {
  const int copies = solver::cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg);
  const int step = copies % 2 == 0 ? copies / 2 : copies;
  utility::Checker::printCheck(
      "STRUCTURAL_CYCLIC_SECTOR_BC: the sector of %.6f deg stands for %d copies around the circle, each copy the "
      "same%s: it carries only the circumferential orders that are multiples of %d (0, %d, %d, ...); the whole "
      "machine's other orders are in none of its modes, responses or order spectra\n",
      cyclic.detected_sector_deg, copies,
      copies % 2 == 0 ? " or negated from copy to copy" : " (a shape negated from copy to copy does not close "
                                                          "around an odd number of copies)",
      step, step, 2 * step);
}

// A boundary piece faces across the cut when its normal, at its centroid,
// lies nearer the tangential direction about the axis than the radial or
// the axial one.
bool facesTangentially(const fem::BoundaryPiece& piece, double cx, double cy) {
  const double dx = piece.centroid[0] - cx, dy = piece.centroid[1] - cy;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (!(r > 0.0) || !std::isfinite(r)) return false;
  const double radial = std::fabs(piece.normal[0] * dx + piece.normal[1] * dy) / r;
  const double tangential = std::fabs(-piece.normal[0] * dy + piece.normal[1] * dx) / r;
  return tangential > radial && tangential > std::fabs(piece.normal[2]);
}

// A node the half-plane at `theta` holds: on the axis, or at that polar
// angle within the tolerance (its distance from the half-plane is within
// the tolerance at its radius).
bool onHalfPlane(const fem::Node& node, double cx, double cy, double minRadius, double theta, double tolerance,
                 double& angle) {
  const double dx = node.x - cx, dy = node.y - cy;
  const double r = std::sqrt(dx * dx + dy * dy);
  angle = std::atan2(dy, dx);
  if (!(r > std::max(minRadius, 0.0))) return true;
  return std::fabs(math::signedAngle(angle - theta)) <= tolerance;
}

}  // namespace

void refuseCutSidesOffTheirHalfPlanes(const config::Conditions& record, fem::Mesh& mesh) {
  if (!sectorDetected(record) || !mesh.nodeSet) return;
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double cx = cyclic.AXIS_POINT[0], cy = cyclic.AXIS_POINT[1];
  const double toleranceDeg = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG);
  const double tolerance = toleranceDeg * kPi / 180.0;
  std::map<int, const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT*> cutNodes;
  std::set<int> ids;
  for (const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& constraint : record.structural_input.cyclic_sector_constraints)
    if (constraint.side == 0 || constraint.side == 1) {
      cutNodes.emplace(constraint.node_id, &constraint);
      ids.insert(constraint.node_id);
    }
  const fem::NodeSet& nodes = *mesh.nodeSet;
  // The half-plane of the piece's first cut node: a piece with every node
  // in it is a cut face.
  const auto firstCut = [&](const fem::BoundaryPiece& piece) {
    for (int id : piece.node_ids) {
      const auto found = cutNodes.find(id);
      if (found != cutNodes.end()) return found->second;
    }
    return static_cast<const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT*>(nullptr);
  };
  const auto inHalfPlane = [&](int id, double theta, double& angle) {
    const int index = nodes.indexOf(id);
    angle = theta;
    return index < 0 || onHalfPlane(nodes.nodes[index], cx, cy, cyclic.MIN_RADIUS, theta, tolerance, angle);
  };
  const std::vector<fem::BoundaryPiece> pieces = fem::boundaryPiecesHolding(mesh, ids);
  std::map<int, std::vector<const fem::BoundaryPiece*>> onCutFace;  // cut nodes a cut face holds: those faces
  for (const fem::BoundaryPiece& piece : pieces) {
    const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT* cut = firstCut(piece);
    double angle = 0.0;
    bool whole = true;
    for (int id : piece.node_ids) whole = whole && inHalfPlane(id, cut->theta, angle);
    if (whole)
      for (int id : piece.node_ids) onCutFace[id].push_back(&piece);
  }
  // A piece in the plane of a cut face it meets carries that face on: the
  // cut goes on in it, off the half-plane, where a hole's edge would turn
  // away from the face.
  const auto carriesOn = [&](const fem::BoundaryPiece& piece, int id) {
    const auto faces = onCutFace.find(id);
    if (faces == onCutFace.end()) return false;
    for (const fem::BoundaryPiece* face : faces->second) {
      const double c = piece.normal[0] * face->normal[0] + piece.normal[1] * face->normal[1] +
                       piece.normal[2] * face->normal[2];
      if (std::fabs(c) >= std::cos(tolerance)) return true;
    }
    return false;
  };
  for (const fem::BoundaryPiece& piece : pieces) {
    if (!facesTangentially(piece, cx, cy)) continue;
    const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT* cut = firstCut(piece);
    // A piece that meets the half-plane only where a cut face ends, at one
    // point of the cross-section (the edge of a hole, slot or arc reaching
    // the cut from inside the sector), is part of the outline, not of the
    // cut; one that leaves it elsewhere is a cut side off its half-plane.
    std::vector<int> touching;
    int offNode = 0;
    double offAngle = 0.0;
    for (int id : piece.node_ids) {
      double angle = 0.0;
      if (inHalfPlane(id, cut->theta, angle))
        touching.push_back(id);
      else if (offNode == 0) {
        offNode = id;
        offAngle = angle;
      }
    }
    if (offNode == 0) continue;
    bool merelyTouches = true;
    const int first = nodes.indexOf(touching.front());
    for (int id : touching) {
      const int index = nodes.indexOf(id);
      const double reach = tolerance * std::hypot(nodes.nodes[first].x - cx, nodes.nodes[first].y - cy);
      merelyTouches = merelyTouches && onCutFace.count(id) != 0 && !carriesOn(piece, id) && index >= 0 && first >= 0 &&
                      std::hypot(nodes.nodes[index].x - nodes.nodes[first].x,
                                 nodes.nodes[index].y - nodes.nodes[first].y) <= reach;
    }
    if (merelyTouches) continue;
    const double degrees = 180.0 / kPi;
    // Angles as the detection gives them: theta_max may pass 180 deg.
    const double side = cut->side == 0 ? cyclic.detected_theta_min_deg : cyclic.detected_theta_max_deg;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the cut faces of the detected sector (theta from %.6f "
                  "deg to %.6f deg, sector=%.6f deg, about AXIS_POINT (%.15g, %.15g)) do not lie in the "
                  "half-planes through that axis at those angles: the boundary %s of element %d facing across "
                  "the cut holds node %d of the cut at %.6f deg, but its node %d lies at %.6f deg, beyond "
                  "ANGLE_TOLERANCE_DEG (%g deg), so the sector's cuts are not radial about that axis; give "
                  "AXIS_POINT the point of the machine's axis",
                  cyclic.detected_theta_min_deg, cyclic.detected_theta_max_deg, cyclic.detected_sector_deg, cx, cy,
                  piece.edge ? "edge" : "face", piece.element_id, cut->node_id, side, offNode,
                  side + math::signedAngle(offAngle - cut->theta) * degrees, toleranceDeg);
    utility::refuse(utility::Error::INPUT_ERROR, text);
  }
}

namespace {

// The node of `others` nearest p, and how far.
const CutNode* nearestOf(const std::vector<CutNode>& others, const CutNode& p, double& distance) {
  const CutNode* best = nullptr;
  for (const CutNode& q : others) {
    const double d = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
    if (best == nullptr || d < distance) {
      best = &q;
      distance = d;
    }
  }
  return best;
}

// The radii and heights a face spans.
struct FaceSpan {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  explicit FaceSpan(const std::vector<CutNode>& face) {
    for (const CutNode& n : face) {
      lo[0] = std::min(lo[0], n.r);
      hi[0] = std::max(hi[0], n.r);
      lo[1] = std::min(lo[1], n.z);
      hi[1] = std::max(hi[1], n.z);
    }
  }
  bool matches(const FaceSpan& other, double reach) const {
    for (int c = 0; c < 2; ++c)
      if (std::fabs(lo[c] - other.lo[c]) > reach || std::fabs(hi[c] - other.hi[c]) > reach) return false;
    return true;
  }
};

}  // namespace

void refuseUnpairedCutFaces(const config::Conditions& record, const fem::Mesh& mesh) {
  if (!sectorDetected(record)) return;
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const CutFaces faces = cutFacesOf(record, mesh);
  // A node stands on its cut face within the detection's angle; its partner
  // may lie as far on the other side of the other face.
  const double reach = 2.0 * solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG) * kPi / 180.0;
  const std::vector<int> unpaired = unpairedCutNodes(faces, reach);
  if (unpaired.empty()) return;
  // The first unpaired node and the nearest node of the other face turned
  // onto it: what keeps them apart says where the fault lies.
  const bool firstLow = std::any_of(faces.low.begin(), faces.low.end(),
                                    [&](const CutNode& n) { return n.id == unpaired.front(); });
  const std::vector<CutNode>& own = firstLow ? faces.low : faces.high;
  const std::vector<CutNode>& other = firstLow ? faces.high : faces.low;
  const CutNode& lone = *std::find_if(own.begin(), own.end(), [&](const CutNode& n) { return n.id == unpaired.front(); });
  double distance = 0.0;
  const CutNode* nearest = nearestOf(other, lone, distance);
  char partner[512] = "";
  if (nearest != nullptr)
    std::snprintf(partner, sizeof partner,
                  ": node %d (radius %.9g, z %.9g, %.6g deg off its cut) lies %.6g m from node %d of the other face "
                  "turned onto it (radius %.9g, z %.9g, %.6g deg off its cut), beyond the %.6g m the tolerance "
                  "allows there",
                  lone.id, lone.r, lone.z, lone.off * 180.0 / kPi, distance, nearest->id, nearest->r, nearest->z,
                  nearest->off * 180.0 / kPi, reach * lone.r);
  // Cut faces that span the same radii and heights are cuts of the axis
  // whose nodes differ; faces of other spans are no two rays of that axis.
  const double spanReach = reach * std::max(FaceSpan(faces.low).hi[0], FaceSpan(faces.high).hi[0]);
  const bool sameSpan = !faces.low.empty() && !faces.high.empty() &&
                        FaceSpan(faces.low).matches(FaceSpan(faces.high), spanReach);
  const char* cause =
      sameSpan ? "so the two cut faces are not meshed alike (the nodes of one, turned by the sector's angle, are "
                 "not the other's; a node off a cut but within ANGLE_TOLERANCE_DEG of it counts as one of its "
                 "nodes): mesh the second cut as the first turned, or give an ANGLE_TOLERANCE_DEG below the angle "
                 "off of the nodes that do not belong to a cut"
               : "so the sector is not cut along two rays of that axis; give AXIS_POINT the point of the machine's "
                 "axis";
  char text[2048];
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the cut faces of the detected sector (theta from %.6f deg "
                "to %.6f deg, sector=%.6f deg, about AXIS_POINT (%.15g, %.15g)) do not map onto each other by its "
                "turn of %.6f deg: %d of their %d nodes find no partner within ANGLE_TOLERANCE_DEG (%g deg) "
                "(nodes %s)%s, %s",
                cyclic.detected_theta_min_deg, cyclic.detected_theta_max_deg, cyclic.detected_sector_deg,
                cyclic.AXIS_POINT[0], cyclic.AXIS_POINT[1], cyclic.detected_sector_deg,
                static_cast<int>(unpaired.size()), static_cast<int>(faces.low.size() + faces.high.size()),
                solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG), firstIds(unpaired, 10).c_str(),
                partner, cause);
  utility::refuse(utility::Error::INPUT_ERROR, text);
}

void refuseSectorNotDividingCircle(const config::Conditions& record) {
  if (!sectorDetected(record)) return;
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double sector = cyclic.detected_sector_deg;
  if (solver::sectorTilesCircle(sector, cyclic.ANGLE_TOLERANCE_DEG)) return;
  // The copies are laid from theta_min on: the cut at theta_max is the one
  // that lies off the place where S copies would close the circle.
  const int copies = solver::cyclicSectorCount(1, sector);
  const double place = cyclic.detected_theta_min_deg + 360.0 / copies;
  const double off = sector - 360.0 / copies;
  const char* side = off > 0.0 ? "beyond" : "short of";
  char text[1024];
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the detected sector (theta from %.6f deg to %.6f deg, "
                "sector=%.6f deg) does not divide the circle: its cut at theta_max lies %.9g deg %s theta_min + "
                "360/%d = %.6f deg, where %d copies of it would tile the circle, so they would end %.9g deg %s 360 "
                "deg, beyond ANGLE_TOLERANCE_DEG (%g deg); its copies would overlap or leave a gap and its cut faces "
                "are no cyclic symmetry of a machine: place that cut at %.6f deg, model a sector of 360/N deg or "
                "turn the switch off",
                cyclic.detected_theta_min_deg, cyclic.detected_theta_max_deg, sector, std::fabs(off), side, copies,
                place, copies, std::fabs(copies * off), side,
                solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG), place);
  utility::refuse(utility::Error::INPUT_ERROR, text);
}

void refuseMismatchedSectorOrders(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const auto& orders = record.motor_nvh_input.motor_nvh_circumferential_fft;
  if (!sectorDetected(record) || record.SOLVE_EQUATION != 1 || orders.EXPAND_TO_FULL_CIRCLE == 0 ||
      !planSolvePhase(record).inChain(VibrationLink::CIRCUMFERENTIAL_ORDERS))
    return;
  refuseSourceAngleOffSector(record, cyclic.detected_sector_deg, "the detected cyclic sector");
}

namespace {

double middleRay(const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic) {
  return 0.5 * (cyclic.detected_theta_min_deg + cyclic.detected_theta_max_deg) * kPi / 180.0;
}

// What of this run turns the sector into its S copies, or null.
const char* turnedCopiesBy(const config::Conditions& record) {
  if (record.structural_input.structural_modal.ENABLED != 0)
    return "the cyclic modal run writes (modal_cyclic_full_expansion.csv)";
  const SolvePlan plan = planSolvePhase(record);
  if (plan.inChain(VibrationLink::OUTER_VELOCITY) || plan.inChain(VibrationLink::CIRCUMFERENTIAL_ORDERS) ||
      plan.inChain(VibrationLink::RADIATION))
    return "the vibration chain's outer velocity, orders and radiation build";
  return nullptr;
}

}  // namespace

void checkSectorOutlineMirror(const config::Conditions& record, fem::Mesh& mesh) {
  if (!sectorDetected(record)) return;
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double cx = cyclic.AXIS_POINT[0], cy = cyclic.AXIS_POINT[1];
  const double toleranceDeg = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG);
  const double middle = middleRay(cyclic);
  const fem::MirrorMismatch off = fem::boundaryMirrorMismatch(mesh, cx, cy, middle, toleranceDeg * kPi / 180.0);
  if (!off.found) return;
  const int copies = solver::cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg);
  char where[1024];
  std::snprintf(where, sizeof where,
                "the detected sector (theta from %.6f deg to %.6f deg, sector=%.6f deg, about AXIS_POINT (%.15g, "
                "%.15g)) is not mirror-symmetric about its middle ray at %.6f deg: the mirror image (%.9g, %.9g) of "
                "boundary node %d at (%.9g, %.9g) lies %.6g m off the model's boundary, beyond the %.6g m that "
                "ANGLE_TOLERANCE_DEG (%g deg) at its radius and the sag of the boundary's chords there allow",
                cyclic.detected_theta_min_deg, cyclic.detected_theta_max_deg, cyclic.detected_sector_deg, cx, cy,
                middle * 180.0 / kPi, off.image[0], off.image[1], off.node_id, off.point[0], off.point[1],
                off.distance, off.allowance, toleranceDeg);
  char text[2048];
  if (const char* copier = turnedCopiesBy(record)) {
    std::snprintf(text, sizeof text,
                  "STRUCTURAL_CYCLIC_SECTOR_BC is on, but %s; its cut constraints make the model the machine "
                  "mirrored at its cuts, which is not the machine of its %d turned copies that %s; model a sector "
                  "whose outline is symmetric about its middle ray, or the whole machine",
                  where, copies, copier);
    utility::refuse(utility::Error::INPUT_ERROR, text);
  }
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC: %s; the results stand for the machine mirrored at the sector's cuts, "
                "not for the machine of its %d turned copies",
                where, copies);
  utility::warn(text);
}

void warnAntisymmetricSectorLoads(const config::Conditions& record, fem::Mesh& mesh) {
  if (!sectorDetected(record) || record.structural_input.structural_modal.ENABLED != 0 || !mesh.nodeSet) return;
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  std::map<int, motor_nvh::PointLoad> byNode;  // a node given twice carries the sum
  for (const config::STRUCTURAL_NODAL_LOAD& given : record.structural_input.STRUCTURAL_NODAL_LOADS) {
    const int index = mesh.nodeSet->indexOf(given.NODE_ID);
    if (index < 0) continue;
    const fem::Node& node = mesh.nodeSet->nodes[index];
    motor_nvh::PointLoad& load = byNode[given.NODE_ID];
    load.node_id = node.id;
    load.x = node.x;
    load.y = node.y;
    load.z = node.z;
    load.f[0] += given.FX;
    load.f[1] += given.FY;
    load.f[2] += given.FZ;
  }
  // Pressures and tractions as the consistent nodal forces the solve puts
  // on the nodes of their faces.
  const config::STRUCTURAL_INPUT& input = record.structural_input;
  std::string kinds = input.STRUCTURAL_NODAL_LOADS.empty() ? "" : "STRUCTURAL_NODAL_LOADS";
  if (!input.STRUCTURAL_SURFACE_TRACTIONS.empty() || !input.STRUCTURAL_SURFACE_PRESSURES.empty()) {
    const matrix::StructuralSurfaceLoads surface(&mesh);
    const auto add = [&](const fem::Node* node, int k, double force) {
      if (node == nullptr || k < 0 || k > 2) return;
      motor_nvh::PointLoad& load = byNode[node->id];
      load.node_id = node->id;
      load.x = node->x;
      load.y = node->y;
      load.z = node->z;
      load.f[k] += force;
    };
    for (const config::STRUCTURAL_SURFACE_TRACTION& given : input.STRUCTURAL_SURFACE_TRACTIONS)
      surface.integrate(given.SMAT_ID, matrix::StructuralSurfaceLoads::constantTraction(given.TX, given.TY, given.TZ),
                        add);
    for (const config::STRUCTURAL_SURFACE_PRESSURE& given : input.STRUCTURAL_SURFACE_PRESSURES)
      surface.integrate(given.SMAT_ID, matrix::StructuralSurfaceLoads::pressure(given.PRESSURE), add);
    for (const auto& [kind, given] : {std::pair{"STRUCTURAL_SURFACE_TRACTIONS", !input.STRUCTURAL_SURFACE_TRACTIONS.empty()},
                                      std::pair{"STRUCTURAL_SURFACE_PRESSURES", !input.STRUCTURAL_SURFACE_PRESSURES.empty()}})
      if (given) kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
  }
  if (byNode.empty()) return;
  std::vector<motor_nvh::PointLoad> loads;
  for (const auto& entry : byNode) loads.push_back(entry.second);
  const double tolerance = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG) * kPi / 180.0;
  const double middle = middleRay(cyclic);
  const motor_nvh::LoadMirrorParts parts = motor_nvh::detectedSectorLoadMirror(record, mesh)->parts(loads);
  // Forces placed within the detection's angle of their mirror points may
  // differ by that angle's share; beyond it the load is no mirror image.
  if (!(parts.antisymmetric > tolerance * parts.borne)) return;
  char text[1024];
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC: the load on the detected sector (%s) has a part "
                "antisymmetric about the sector's middle ray at %.6f deg of %.3g %% of the whole load (2-norm of "
                "the nodal forces; its largest share at node %d): the cut constraints make the sector stand for the "
                "machine mirrored at its cuts, in which that part changes sign from copy to copy, not for %d copies "
                "that carry the same load",
                kinds.c_str(), middle * 180.0 / kPi, 100.0 * parts.antisymmetric / parts.borne, parts.largest_node,
                solver::cyclicSectorCount(cyclic.ENABLED, cyclic.detected_sector_deg));
  utility::warn(text);
}

void checkDetectedSector(const config::Conditions& record, fem::Mesh& mesh) {
  if (!sectorDetected(record)) return;
  // A wrong axis first: it also makes the angle found a wrong one.
  refuseUnpairedCutFaces(record, mesh);
  refuseCutSidesOffTheirHalfPlanes(record, mesh);
  refuseSectorNotDividingCircle(record);
  refuseMismatchedSectorOrders(record);
  checkSectorOutlineMirror(record, mesh);
  warnAntisymmetricSectorLoads(record, mesh);
  noteSectorOrders(record.structural_input.structural_cyclic_sector_bc);
}

}  // namespace controller
