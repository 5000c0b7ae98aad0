// A face pair is checked whole before any of it is stamped, so it enters the
// matrix completely or not at all; every stamp keeps its row sums. On a
// source face with mid-side nodes equal shares are not the face's
// conductance operator (the error does not shrink with the mesh): the face
// stamps c integral N_i N_j dA, c = pair conductance / face area, between
// source node i or j and the target node each is matched to, so the pair
// keeps its conductance and adds c integral (T_s - T_t)^2 dA.
#include "thermal_analysis/GapThermalCoupling.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "assembly/SourceFaces.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

// The pairing's faces as every report of the mesh reads them.
struct SurfacePair {
  thermal_network::SharedFaces sources;
  thermal_network::SharedFaces targets;
};

struct NodePair {
  const fem::Node *source, *target;
  double distance;
  int sourceIndex = -1, targetIndex = -1;
};

const fem::Node* findNode(const fem::NodeSet& nodes, int id) {
  const int at = nodes.findNode(0, nodes.no_nodes - 1, id);
  return at >= 0 && nodes.nodes[at].id == id ? &nodes.nodes[at] : nullptr;
}

// 0-based index of the node's scalar unknown among the n conduction
// unknowns; -1 without one.
int unknownIndex(const fem::Node* node, int n) {
  if (node == nullptr || !node->potential) return -1;
  const fem::Variable* v = node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (v == nullptr) return -1;
  const int e = v->number();
  return e >= 1 && e <= n ? e - 1 : -1;
}

double distance(const fem::Node& a, const fem::Node& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Matches the nodes of the face pairs of one coupling and finds their
// unknowns, keeping its buffers from pair to pair. Faces whose nodes match
// one to one within the tolerance (conforming meshes) are joined node to
// node; otherwise each source node joins the nearest node of the target face
// within the tolerance, several sources sharing a target where the meshes
// differ, so that the pair is stamped with its whole conductance all the
// same.
class NodeMatcher {
 public:
  NodeMatcher(const fem::NodeSet& nodes, int n, double tolerance) : nodes(nodes), n(n), tolerance(tolerance) {}

  // The skip reason, or null when the pair can be stamped through pairs().
  // smallestDistance falls to the nearest-node distances met.
  const char* match(const config::ThermalSurfaceFace& source, const config::ThermalSurfaceFace& target,
                    double& smallestDistance) {
    found.clear();
    if (source.nodeIds.empty() || target.nodeIds.empty()) return "empty_face_nodes";
    sources.clear();
    targets.clear();
    for (int id : source.nodeIds) sources.push_back(findNode(nodes, id));
    if (sources.front() == nullptr) return "missing_source_node";
    for (int id : target.nodeIds) {
      targets.push_back(findNode(nodes, id));
      if (targets.back() == nullptr) return "missing_target_node";
    }
    for (const fem::Node* s : sources)
      if (s == nullptr) return "missing_source_node";
    if (!matchOneToOne(smallestDistance)) {
      found.clear();
      for (const fem::Node* s : sources) {
        double d = 0.0;
        const int best = nearestTarget(*s, false, d);
        if (d < smallestDistance) smallestDistance = d;
        if (!(d <= tolerance)) return "node_match_distance_exceeds_tolerance";
        found.push_back({s, targets[static_cast<std::size_t>(best)], d});
      }
    }
    for (NodePair& p : found) {
      p.sourceIndex = unknownIndex(p.source, n);
      p.targetIndex = unknownIndex(p.target, n);
      if (p.sourceIndex < 0 || p.targetIndex < 0) return "missing_unknown_dof";
      if (p.sourceIndex == p.targetIndex) return "same_unknown_dof";
    }
    return nullptr;
  }

  const std::vector<NodePair>& pairs() const { return found; }

 private:
  // Each source node in turn takes the nearest target node not yet taken.
  bool matchOneToOne(double& smallestDistance) {
    if (sources.size() != targets.size()) return false;
    taken.assign(targets.size(), false);
    for (const fem::Node* s : sources) {
      double d = 0.0;
      const int best = nearestTarget(*s, true, d);
      if (best >= 0 && d < smallestDistance) smallestDistance = d;
      if (best < 0 || !(d <= tolerance)) return false;
      taken[static_cast<std::size_t>(best)] = true;
      found.push_back({s, targets[static_cast<std::size_t>(best)], d});
    }
    return true;
  }

  // The first target with the strictly smallest distance, among those not
  // taken when skipTaken; -1 when none is left.
  int nearestTarget(const fem::Node& source, bool skipTaken, double& nearest) const {
    int best = -1;
    for (std::size_t j = 0; j < targets.size(); ++j) {
      if (skipTaken && taken[j]) continue;
      const double d = distance(source, *targets[j]);
      if (best < 0 || d < nearest) {
        best = static_cast<int>(j);
        nearest = d;
      }
    }
    return best;
  }

  const fem::NodeSet& nodes;
  const int n;
  const double tolerance;
  std::vector<const fem::Node*> sources, targets;
  std::vector<bool> taken;
  std::vector<NodePair> found;
};

// The face type of a face's node list (as the surface shape functions are
// chosen, by node count) when it has mid-side nodes; null otherwise.
const fem::SurfaceElementType* secondOrderFaceType(std::size_t count) {
  if (count == 6) return &fem::SurfaceElementType::TRIANGLE_N6E3;
  if (count == 8) return &fem::SurfaceElementType::QUAD_N8E4;
  if (count == 9) return &fem::SurfaceElementType::QUAD_N9E12;
  return nullptr;
}

// (conductance / face area) integral N_i N_j dA over the source face, row-
// major in its nodeIds order, when it has mid-side nodes; empty for a
// first-order face. False when such a face cannot be integrated.
bool sourceFaceMatrix(const fem::NodeSet& nodes, const config::ThermalSurfaceFace& source, double conductance,
                      std::vector<double>& face) {
  face.clear();
  const fem::SurfaceElementType* type = secondOrderFaceType(source.nodeIds.size());
  if (type == nullptr) return true;
  const int n = type->no_nodes;
  fem::Node* corners[matrix::MAX_FACE_NODES] = {};
  for (int k = 0; k < n; ++k) {
    const int at = nodes.findNode(0, nodes.no_nodes - 1, source.nodeIds[static_cast<std::size_t>(k)]);
    if (at < 0 || nodes.nodes[at].id != source.nodeIds[static_cast<std::size_t>(k)]) return false;
    corners[k] = &nodes.nodes[at];
  }
  double m[matrix::MAX_FACE_NODES * matrix::MAX_FACE_NODES];
  const double area = matrix::integrateFaceMatrix(type, corners, n, nullptr, m);
  if (!(area > 0.0)) return false;
  face.assign(m, m + n * n);
  for (double& v : face) v *= conductance / area;
  return true;
}

GapThermalCouplingAssemblyRow rowOf(const GapThermalCouplingSummary& s, const GapFacePairRow& pair) {
  GapThermalCouplingAssemblyRow row;
  row.coupling_name = s.coupling_name;
  row.pairing_name = s.pairing_name;
  row.coupling_category = s.coupling_category;
  row.coupling_mode = s.mode;
  row.pair_id = pair.pair_id;
  row.accepted_pair = pair.accepted;
  row.source_face_index = pair.source_face_index;
  row.target_face_index = pair.target_face_index;
  row.effective_pair_area = pair.effective_pair_area;
  row.h_equiv = s.model.h_equiv;
  row.area_resistance = s.model.area_resistance;
  row.layer_thermal_conductivity = s.model.layer_thermal_conductivity;
  row.layer_thickness = s.model.layer_thickness;
  row.pair_conductance = pair.effective_pair_area * s.model.h_equiv;
  return row;
}

// One face pair of the coupling's pairing: reported, and stamped when it
// passes every check. False only for a conductance that is not finite.
bool processFacePair(const config::GapThermalCouplingSpec& coupling, const GapFacePairRow& pair,
                     const SurfacePair& faces, NodeMatcher& matcher, const fem::NodeSet& nodes,
                     thermal_network::CoupledSystemRows* matrix, GapThermalCouplingSummary& s,
                     std::vector<GapThermalCouplingAssemblyRow>& rows, std::vector<double>& face, std::string& error) {
  GapThermalCouplingAssemblyRow row = rowOf(s, pair);
  if (pair.accepted == 0) {
    row.skip_reason = "not_accepted_pair";
    rows.push_back(row);
    return true;
  }
  ++s.accepted_face_pair_count;
  s.effective_area_sum += pair.effective_pair_area;
  s.total_pair_conductance += row.pair_conductance;
  const char* skip = nullptr;
  if (pair.source_face_index < 0 || pair.source_face_index >= static_cast<int>(faces.sources->size()) ||
      pair.target_face_index < 0 || pair.target_face_index >= static_cast<int>(faces.targets->size()))
    skip = "face_index_out_of_range";
  else
    skip = matcher.match((*faces.sources)[pair.source_face_index], (*faces.targets)[pair.target_face_index],
                         s.smallest_node_match_distance);
  if (skip != nullptr) {
    ++s.skipped_face_pair_count;
    row.skip_reason = skip;
    rows.push_back(row);
    return true;
  }
  const std::vector<NodePair>& pairs = matcher.pairs();
  const double gn = row.pair_conductance / static_cast<double>(pairs.size());
  const std::string nonFinite = "gap thermal coupling '" + coupling.name +
                                "' computed a non-finite conductance for face pair " + std::to_string(pair.pair_id) +
                                ".";
  if (!std::isfinite(gn)) {
    error = nonFinite;
    return false;
  }
  const config::ThermalSurfaceFace& source = (*faces.sources)[pair.source_face_index];
  if (!sourceFaceMatrix(nodes, source, row.pair_conductance, face) ||
      (!face.empty() && face.size() != pairs.size() * pairs.size())) {
    error = "gap thermal coupling '" + coupling.name + "' cannot integrate the source face of face pair " +
            std::to_string(pair.pair_id) + ".";
    return false;
  }
  for (double v : face)
    if (!std::isfinite(v)) {
      error = nonFinite;
      return false;
    }
  const std::size_t m = face.empty() ? 0 : pairs.size();
  if (m > 0 && matrix != nullptr)
    for (std::size_t k = 0; k < m; ++k)
      for (std::size_t l = 0; l < m; ++l) {
        const double g = face[k * m + l];
        matrix->add(pairs[k].sourceIndex, pairs[l].sourceIndex, g);
        matrix->add(pairs[k].targetIndex, pairs[l].targetIndex, g);
        matrix->add(pairs[k].sourceIndex, pairs[l].targetIndex, -g);
        matrix->add(pairs[k].targetIndex, pairs[l].sourceIndex, -g);
      }
  ++(m > 0 ? s.consistent_face_pair_count : s.lumped_face_pair_count);
  ++s.assembled_face_pair_count;
  s.assembled_area_sum += pair.effective_pair_area;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const NodePair& p = pairs[k];
    if (p.distance > s.max_node_match_distance) s.max_node_match_distance = p.distance;
    double weight = gn;
    if (m > 0) {
      weight = 0.0;
      for (std::size_t l = 0; l < m; ++l) weight += face[k * m + l];
    } else if (matrix != nullptr) {
      matrix->add(p.sourceIndex, p.sourceIndex, gn);
      matrix->add(p.targetIndex, p.targetIndex, gn);
      matrix->add(p.sourceIndex, p.targetIndex, -gn);
      matrix->add(p.targetIndex, p.sourceIndex, -gn);
    }
    ++s.assembled_node_pair_count;
    s.total_node_pair_conductance += weight;
    if (weight < s.min_node_pair_conductance) s.min_node_pair_conductance = weight;
    if (weight > s.max_node_pair_conductance) s.max_node_pair_conductance = weight;
    rows.push_back(row);
    GapThermalCouplingAssemblyRow& stamped = rows.back();
    stamped.assembled_pair = 1;
    stamped.source_node_id = p.source->id;
    stamped.target_node_id = p.target->id;
    stamped.node_pair_index = static_cast<int>(k);
    stamped.node_distance = p.distance;
    stamped.node_pair_conductance = weight;
    stamped.consistent = m > 0;
  }
  return true;
}

}  // namespace

bool assembleGapThermalCouplings(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                 const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                 const std::map<std::string, int>& namedSurfaces,
                                 const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, int n,
                                 thermal_network::CoupledSystemRows* matrix,
                                 std::vector<GapThermalCouplingAssemblyRow>& rows,
                                 std::vector<GapThermalCouplingSummary>& summaries, std::string& error) {
  rows.clear();
  summaries.clear();
  error.clear();
  if (couplings.empty()) return true;
  if (mesh == nullptr || !mesh->nodeSet) {
    error = "gap thermal coupling assembly requires a valid FEM mesh.";
    return false;
  }
  if (n < 1) {
    error = "gap thermal coupling assembly requires FEM unknowns.";
    return false;
  }
  if (matrix != nullptr && matrix->dimension() != n) {
    error = "gap thermal coupling assembly received an invalid FEM dense matrix size.";
    return false;
  }
  std::vector<GapFacePairRow> pairRows;
  std::vector<GapPairSummary> pairSummaries;
  if (!computeGapPairingDiagnostics(mesh, pairings, namedSurfaces, autoGroups, pairRows, pairSummaries, error))
    return false;
  std::map<std::string, config::GapPairingDiagnosticSpec> pairingByName;
  for (const config::GapPairingDiagnosticSpec& p : pairings) pairingByName[p.name] = p;
  std::map<std::string, SurfacePair> facesByPairing;
  for (const auto& [name, p] : pairingByName) {
    SurfacePair& faces = facesByPairing[name];
    faces.sources = thermal_network::surfaceReferenceFaces(mesh, p.source_surface, namedSurfaces, autoGroups);
    if (faces.sources == nullptr) {
      error = "gap thermal coupling could not resolve source surface for pairing '" + name + "'.";
      return false;
    }
    faces.targets = thermal_network::surfaceReferenceFaces(mesh, p.target_surface, namedSurfaces, autoGroups);
    if (faces.targets == nullptr) {
      error = "gap thermal coupling could not resolve target surface for pairing '" + name + "'.";
      return false;
    }
  }
  for (const config::GapThermalCouplingSpec& c : couplings) {
    if (!c.enabled) continue;
    if (c.assembly != "node_pair_lumped") {
      error = "gap thermal coupling '" + c.name + "' uses unsupported assembly '" + c.assembly + "'.";
      return false;
    }
    const auto faces = facesByPairing.find(c.pairing);
    if (faces == facesByPairing.end()) {
      error = "gap thermal coupling '" + c.name + "' references unknown pairing '" + c.pairing + "'.";
      return false;
    }
    GapThermalCouplingSummary s;
    if (!computeGapHModel(c, s.model, error)) return false;
    s.coupling_name = c.name;
    s.pairing_name = c.pairing;
    s.coupling_category = c.coupling_category;
    s.mode = s.model.mode;
    s.assembly = c.assembly;
    s.min_node_pair_conductance = DBL_MAX;
    s.max_node_pair_conductance = -DBL_MAX;
    s.node_match_tolerance = c.node_match_tolerance;
    s.smallest_node_match_distance = DBL_MAX;
    const config::GapPairingDiagnosticSpec& pairing = pairingByName.at(c.pairing);
    s.source_surface = pairing.source_surface;
    s.target_surface = pairing.target_surface;
    s.source_face_count = static_cast<int>(faces->second.sources->size());
    s.target_face_count = static_cast<int>(faces->second.targets->size());
    for (const config::ThermalSurfaceFace& f : *faces->second.sources) s.source_surface_area += f.area;
    NodeMatcher matcher(*mesh->nodeSet, n, c.node_match_tolerance);
    rows.reserve(rows.size() + 4 * pairRows.size());
    std::vector<double> face;
    for (const GapFacePairRow& pair : pairRows)
      if (pair.pairing_name == c.pairing &&
          !processFacePair(c, pair, faces->second, matcher, *mesh->nodeSet, matrix, s, rows, face, error))
        return false;
    // The summary names the assembly its face pairs were stamped with.
    if (s.consistent_face_pair_count > 0)
      s.assembly = s.lumped_face_pair_count > 0 ? "node_pair_lumped_and_consistent" : "node_pair_consistent";
    if (s.assembled_node_pair_count >= 1) {
      s.avg_node_pair_conductance = s.total_node_pair_conductance / s.assembled_node_pair_count;
    } else {
      s.min_node_pair_conductance = s.max_node_pair_conductance = s.avg_node_pair_conductance = 0.0;
    }
    s.equivalent_resistance = s.total_node_pair_conductance > 0.0 ? 1.0 / s.total_node_pair_conductance : INFINITY;
    summaries.push_back(std::move(s));
  }
  return true;
}

std::string resistanceText(double resistance) {
  if (!(std::fabs(resistance) <= DBL_MAX)) return "inf";
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", resistance);
  return text;
}

bool writeGapThermalCouplingAssemblyCsv(const char* path, const std::vector<GapThermalCouplingAssemblyRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "coupling_name,pairing_name,pair_id,accepted_pair,assembled_pair,skip_reason,source_face_index,"
      "target_face_index,source_node_id,target_node_id,node_pair_index,node_distance,effective_pair_area,h_equiv,"
      "pair_conductance,node_pair_conductance,coupling_category,coupling_mode,area_resistance,"
      "layer_thermal_conductivity,layer_thickness\n",
      file);
  for (const GapThermalCouplingAssemblyRow& r : rows)
    std::fprintf(file, "%s,%s,%d,%d,%d,%s,%d,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.coupling_name).c_str(), io::csvCell(r.pairing_name).c_str(), r.pair_id, r.accepted_pair,
                 r.assembled_pair, r.skip_reason.c_str(), r.source_face_index, r.target_face_index,
                 r.source_node_id, r.target_node_id, r.node_pair_index, r.node_distance, r.effective_pair_area,
                 r.h_equiv, r.pair_conductance, r.node_pair_conductance, io::csvCell(r.coupling_category).c_str(),
                 io::csvCell(r.coupling_mode).c_str(), r.area_resistance, r.layer_thermal_conductivity,
                 r.layer_thickness);
  return io::closeWritten(file, path);
}

bool writeGapThermalCouplingSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "coupling_name,pairing_name,mode,assembly,accepted_face_pair_count,assembled_face_pair_count,"
      "skipped_face_pair_count,assembled_node_pair_count,effective_area_sum,assembled_area_sum,"
      "total_pair_conductance,total_node_pair_conductance,equivalent_resistance,max_node_match_distance,"
      "min_node_pair_conductance,max_node_pair_conductance,avg_node_pair_conductance,gap_model_mode,speed_rpm,"
      "omega_rad_per_s,rotor_radius,gap_thickness,surface_speed,Re_gap,Pr,Nu,air_thermal_conductivity,h_equiv,"
      "coupling_category,coupling_mode,area_resistance,layer_thermal_conductivity,layer_thickness\n",
      file);
  for (const GapThermalCouplingSummary& s : summaries) {
    const GapHModelResult& m = s.model;
    std::fprintf(file, "%s,%s,%s,%s,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%s", io::csvCell(s.coupling_name).c_str(),
                 io::csvCell(s.pairing_name).c_str(), io::csvCell(s.mode).c_str(), io::csvCell(s.assembly).c_str(),
                 s.accepted_face_pair_count, s.assembled_face_pair_count, s.skipped_face_pair_count,
                 s.assembled_node_pair_count, s.effective_area_sum, s.assembled_area_sum, s.total_pair_conductance,
                 s.total_node_pair_conductance, resistanceText(s.equivalent_resistance).c_str());
    std::fprintf(file,
                 ",%.15e,%.15e,%.15e,%.15e,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,"
                 "%.15e,%.15e,%.15e\n",
                 s.max_node_match_distance, s.min_node_pair_conductance, s.max_node_pair_conductance,
                 s.avg_node_pair_conductance, io::csvCell(m.mode).c_str(), m.speed_rpm, m.omega_rad_per_s,
                 m.rotor_radius, m.gap_thickness, m.surface_speed, m.Re_gap, m.Pr, m.Nu, m.air_thermal_conductivity,
                 m.h_equiv, io::csvCell(s.coupling_category).c_str(), io::csvCell(s.mode).c_str(), m.area_resistance,
                 m.layer_thermal_conductivity, m.layer_thickness);
  }
  return io::closeWritten(file, path);
}

bool writeGapHModelSummaryCsv(const char* path, const std::vector<GapThermalCouplingSummary>& summaries) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "coupling_name,mode,speed_rpm,omega_rad_per_s,rotor_radius,gap_thickness,surface_speed,Re_gap,Pr,Nu,"
      "air_thermal_conductivity,h_equiv,total_conductance,equivalent_resistance,coupling_category,coupling_mode,"
      "area_resistance,layer_thermal_conductivity,layer_thickness\n",
      file);
  for (const GapThermalCouplingSummary& s : summaries) {
    const GapHModelResult& m = s.model;
    std::fprintf(file, "%s,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%s,%s,%.15e,%.15e,%.15e\n",
                 io::csvCell(s.coupling_name).c_str(), io::csvCell(m.mode).c_str(), m.speed_rpm, m.omega_rad_per_s,
                 m.rotor_radius, m.gap_thickness, m.surface_speed, m.Re_gap, m.Pr, m.Nu, m.air_thermal_conductivity,
                 m.h_equiv, s.total_node_pair_conductance, resistanceText(s.equivalent_resistance).c_str(),
                 io::csvCell(s.coupling_category).c_str(), io::csvCell(s.mode).c_str(), m.area_resistance,
                 m.layer_thermal_conductivity, m.layer_thickness);
  }
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
