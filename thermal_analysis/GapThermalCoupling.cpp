// The coupling of a face pair is h times the integral over its source face
// of nu nu^T, nu(x) the source face's shape functions at x followed by
// minus the target's at p(x), the place of the target surface on the radius
// through x: h (T_s(x) - T_t(p(x))) is the heat density it passes. Its rows
// sum to zero (both shape function sets sum to one), it is symmetric and
// positive semidefinite, a uniform difference passes exactly h dT times the
// area coupled, and a field both meshes hold is coupled without error. The
// integral runs over the parts of the source face whose radius meets a
// target face (GapFacingPoints); where it meets none nothing is coupled.
#include "thermal_analysis/GapThermalCoupling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/elements/GaussIntegrator.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/CsvCell.h"
#include "core/io/NumberText.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapFacingPoints.h"
#include "thermal_analysis/GapSurfaceProjection.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

// The pairing's faces as every report of the mesh reads them.
struct SurfacePair {
  thermal_network::SharedFaces sources;
  thermal_network::SharedFaces targets;
};

// 0-based index of the node's scalar unknown among the n conduction
// unknowns; -1 without one.
int unknownIndex(const fem::Node* node, int n) {
  if (node == nullptr || !node->potential) return -1;
  const fem::Variable* v = node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (v == nullptr) return -1;
  const int e = v->number();
  return e >= 1 && e <= n ? e - 1 : -1;
}

// The held temperature of a node without an unknown, or null.
const fem::Variable* heldTemperature(const fem::Node* node) {
  if (node == nullptr || !node->potential) return nullptr;
  return node->potential->findVariable(fem::Variable::SCALAR_GIVEN);
}

double distance(const fem::Node& a, const fem::Node& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The coupling matrix of one face pair over its source face's nodes s and
// the target nodes t its points reach: [S, -X; -X^T, T] times h.
struct FacePairOperator {
  std::vector<const fem::Node*> targetNodes;  // in the order the points first meet them
  std::vector<double> S, X, T;  // ns x ns, ns x nt, nt x nt (row-major), without h
  std::vector<char> touched;    // ns x nt: some point weighed the entry
  double largestDistance = 0.0;
  // Per target face its points land on: sum of w N_s (source nodes) and of
  // w N_t (that face's nodes), without h; and where that face's nodes stand
  // among targetNodes.
  struct Landing {
    int face;
    std::vector<double> source, target;
    std::vector<int> slots;
  };
  std::vector<Landing> landings;

  void build(const GapFace& source, const GapTargetSurface& targets, GapFacing& facing, GapFacingScratch& scratch) {
    const int ns = source.nodeCount;
    targetNodes.clear();
    landings.clear();
    largestDistance = 0.0;
    facingPoints(source, targets, facing, scratch);
    for (const GapPoint& p : facing.points) {
      if (landingOf(p.target) != nullptr) continue;
      const GapFace& target = targets.face(p.target);
      Landing l{p.target, std::vector<double>(static_cast<std::size_t>(ns), 0.0),
                std::vector<double>(static_cast<std::size_t>(target.nodeCount), 0.0), {}};
      for (int j = 0; j < target.nodeCount; ++j) {
        const auto at = std::find(targetNodes.begin(), targetNodes.end(), target.nodes[j]);
        l.slots.push_back(static_cast<int>(at - targetNodes.begin()));
        if (at == targetNodes.end()) targetNodes.push_back(target.nodes[j]);
      }
      landings.push_back(std::move(l));
    }
    const int nt = static_cast<int>(targetNodes.size());
    S.assign(static_cast<std::size_t>(ns * ns), 0.0);
    X.assign(static_cast<std::size_t>(ns * nt), 0.0);
    T.assign(static_cast<std::size_t>(nt * nt), 0.0);
    touched.assign(static_cast<std::size_t>(ns * nt), 0);
    for (const GapPoint& p : facing.points) {
      largestDistance = std::max(largestDistance, p.distance);
      Landing& landing = *landingOf(p.target);
      const int m = static_cast<int>(landing.slots.size());
      for (int i = 0; i < ns; ++i) landing.source[static_cast<std::size_t>(i)] += p.weight * p.Ns[i];
      for (int j = 0; j < m; ++j) landing.target[static_cast<std::size_t>(j)] += p.weight * p.Nt[j];
      for (int i = 0; i < ns; ++i)
        for (int k = 0; k < ns; ++k) S[static_cast<std::size_t>(i * ns + k)] += p.weight * (p.Ns[i] * p.Ns[k]);  // exactly symmetric
      for (int j = 0; j < m; ++j) {
        const int lj = landing.slots[static_cast<std::size_t>(j)];
        for (int i = 0; i < ns; ++i) {
          X[static_cast<std::size_t>(i * nt + lj)] += p.weight * p.Ns[i] * p.Nt[j];
          touched[static_cast<std::size_t>(i * nt + lj)] = 1;
        }
        for (int l = 0; l < m; ++l)
          T[static_cast<std::size_t>(lj * nt + landing.slots[static_cast<std::size_t>(l)])] +=
              p.weight * (p.Nt[j] * p.Nt[l]);
      }
    }
  }

 private:
  Landing* landingOf(int face) {
    for (Landing& l : landings)
      if (l.face == face) return &l;
    return nullptr;
  }
};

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

// What one coupling keeps from face pair to face pair.
struct CouplingWork {
  const SurfacePair& faces;
  const GapTargetSurface& targets;
  const fem::NodeSet& nodes;
  int n;
  FacePairOperator op;
  GapFacing facing;
  GapFacingScratch scratch;
  // The coupled points' distances to the target along their radius, with
  // their weights: the gap's widths over the surface.
  std::vector<std::pair<double, double>> widths;
  std::vector<GapFaceHeatWeights>* faceHeat;
  std::vector<double>* rhs;
  std::vector<GapHeldNodeWeights>* heldRows;
};

// The heat out of the model through the source face and, with the opposite
// sign, into each target face the face pair's points land on.
void addFaceHeat(const GapFace& source, const config::ThermalSurfaceFace& sourceFace, const CouplingWork& work,
                 double h, std::vector<GapFaceHeatWeights>& out) {
  GapFaceHeatWeights out0{sourceFace.ownerElementId, sourceFace.ownerLocalFace, {}};
  for (const FacePairOperator::Landing& l : work.op.landings) {
    const config::ThermalSurfaceFace& targetFace = (*work.faces.targets)[static_cast<std::size_t>(l.face)];
    const GapFace& target = work.targets.face(l.face);
    GapFaceHeatWeights in{targetFace.ownerElementId, targetFace.ownerLocalFace, {}};
    for (int i = 0; i < source.nodeCount; ++i) {
      out0.nodeWeights.emplace_back(source.nodes[i]->id, h * l.source[static_cast<std::size_t>(i)]);
      in.nodeWeights.emplace_back(source.nodes[i]->id, -h * l.source[static_cast<std::size_t>(i)]);
    }
    for (int j = 0; j < target.nodeCount; ++j) {
      out0.nodeWeights.emplace_back(target.nodes[j]->id, -h * l.target[static_cast<std::size_t>(j)]);
      in.nodeWeights.emplace_back(target.nodes[j]->id, h * l.target[static_cast<std::size_t>(j)]);
    }
    out.push_back(std::move(in));
  }
  out.push_back(std::move(out0));
}

// The reason a built face pair cannot be stamped, or null; fills the
// unknown indices of its source and target nodes (-1 for a node held at a
// fixed temperature, whose coupling terms are known).
const char* unknownsOf(const GapFace& source, const FacePairOperator& op, int n, std::vector<int>& sIndex,
                       std::vector<int>& tIndex) {
  sIndex.clear();
  tIndex.clear();
  for (int i = 0; i < source.nodeCount; ++i) sIndex.push_back(unknownIndex(source.nodes[i], n));
  for (const fem::Node* t : op.targetNodes) tIndex.push_back(unknownIndex(t, n));
  for (int i = 0; i < source.nodeCount; ++i)
    if (sIndex[static_cast<std::size_t>(i)] < 0 && heldTemperature(source.nodes[i]) == nullptr)
      return "missing_unknown_dof";
  for (std::size_t j = 0; j < tIndex.size(); ++j)
    if (tIndex[j] < 0 && heldTemperature(op.targetNodes[j]) == nullptr) return "missing_unknown_dof";
  const std::size_t nt = tIndex.size();
  for (std::size_t i = 0; i < sIndex.size(); ++i)
    for (std::size_t j = 0; j < nt; ++j)
      if (op.touched[i * nt + j] && sIndex[i] >= 0 && sIndex[i] == tIndex[j]) return "same_unknown_dof";
  return nullptr;
}

// The face pair's terms in the solved system: h [S, -X; -X^T, T] over its
// source nodes then its target nodes. Between unknowns they enter the
// matrix; against a held node, whose temperature is known, they go to the
// right-hand side; a held node's own row is not solved, and its terms are
// the heat the gap draws from it (heldRows).
struct StampTarget {
  thermal_network::CoupledSystemRows* matrix;
  std::vector<double>* rhs;
  std::vector<GapHeldNodeWeights>* heldRows;
};

void stampFacePair(const GapFace& source, const FacePairOperator& op, double h, const std::vector<int>& sIndex,
                   const std::vector<int>& tIndex, const StampTarget& out) {
  const int ns = source.nodeCount, nt = static_cast<int>(op.targetNodes.size()), m = ns + nt;
  const auto node = [&](int a) { return a < ns ? source.nodes[a] : op.targetNodes[static_cast<std::size_t>(a - ns)]; };
  const auto index = [&](int a) { return a < ns ? sIndex[static_cast<std::size_t>(a)] : tIndex[static_cast<std::size_t>(a - ns)]; };
  const auto term = [&](int a, int b) {
    if (a < ns && b < ns) return h * op.S[static_cast<std::size_t>(a * ns + b)];
    if (a < ns) return -h * op.X[static_cast<std::size_t>(a * nt + (b - ns))];
    if (b < ns) return -h * op.X[static_cast<std::size_t>(b * nt + (a - ns))];
    return h * op.T[static_cast<std::size_t>((a - ns) * nt + (b - ns))];
  };
  if (out.matrix != nullptr) {
    // Between unknowns in the order S, X and X^T, T: the stamps of a model
    // without held nodes sum as they always did.
    for (int i = 0; i < ns; ++i)
      for (int k = 0; k < ns; ++k)
        if (sIndex[i] >= 0 && sIndex[k] >= 0) out.matrix->add(sIndex[i], sIndex[k], term(i, k));
    for (int i = 0; i < ns; ++i)
      for (int j = ns; j < m; ++j)
        if (sIndex[i] >= 0 && index(j) >= 0) {
          out.matrix->add(sIndex[i], index(j), term(i, j));
          out.matrix->add(index(j), sIndex[i], term(j, i));
        }
    for (int j = ns; j < m; ++j)
      for (int l = ns; l < m; ++l)
        if (index(j) >= 0 && index(l) >= 0) out.matrix->add(index(j), index(l), term(j, l));
    if (out.rhs != nullptr)
      for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
          if (index(a) >= 0 && index(b) < 0)
            (*out.rhs)[static_cast<std::size_t>(index(a))] -= term(a, b) * heldTemperature(node(b))->value;
  }
  if (out.heldRows != nullptr)
    for (int a = 0; a < m; ++a) {
      if (index(a) >= 0) continue;
      GapHeldNodeWeights row{node(a)->id, {}};
      for (int b = 0; b < m; ++b) row.nodeWeights.emplace_back(node(b)->id, term(a, b));
      out.heldRows->push_back(std::move(row));
    }
}

// The gap's width over the coupled surface (the area-weighted median of the
// distance along the radius), the width beyond which a coupled place counts
// as far (twice max_gap_distance where the pairing gives one, else twice
// the median) and the area beyond it.
void judgeWidths(std::vector<std::pair<double, double>>& widths, double maxGap, GapThermalCouplingSummary& s) {
  if (widths.empty()) return;
  std::sort(widths.begin(), widths.end());
  double total = 0.0, run = 0.0;
  for (const auto& w : widths) total += w.second;
  s.median_width = widths.back().first;
  for (const auto& w : widths) {
    run += w.second;
    if (run >= 0.5 * total) {
      s.median_width = w.first;
      break;
    }
  }
  s.far_from_limit = maxGap > 0.0;
  s.far_width = 2.0 * (s.far_from_limit ? maxGap : s.median_width);
  for (const auto& w : widths)
    if (w.first > s.far_width) s.far_area += w.second;
}

// One face pair of the coupling's pairing: reported, and stamped when it
// passes every check. False only for a conductance that is not finite.
bool processFacePair(const config::GapThermalCouplingSpec& coupling, const GapFacePairRow& pair, CouplingWork& work,
                     thermal_network::CoupledSystemRows* matrix, GapThermalCouplingSummary& s,
                     GapCouplingRows& rows, std::string& error) {
  GapThermalCouplingAssemblyRow row = rowOf(s, pair);
  if (pair.accepted == 0) {
    row.skip_reason = "not_accepted_pair";
    rows.addHead(row);
    rows.addRow({});
    return true;
  }
  ++s.accepted_face_pair_count;
  s.effective_area_sum += pair.effective_pair_area;
  s.total_pair_conductance += row.pair_conductance;
  const double h = s.model.h_equiv;
  if (!std::isfinite(h) || !std::isfinite(row.pair_conductance)) {
    error = "gap thermal coupling '" + coupling.name + "' computed a non-finite conductance for face pair " +
            std::to_string(pair.pair_id) + ".";
    return false;
  }
  const char* skip = nullptr;
  GapFace source;
  FacePairOperator& op = work.op;
  std::vector<int> sIndex, tIndex;
  if (pair.source_face_index < 0 || pair.source_face_index >= static_cast<int>(work.faces.sources->size()) ||
      pair.target_face_index < 0 || pair.target_face_index >= work.targets.size()) {
    skip = "face_index_out_of_range";
  } else {
    const config::ThermalSurfaceFace& f = (*work.faces.sources)[pair.source_face_index];
    source = gapFaceOf(f, work.nodes);
    if (f.nodeIds.empty()) {
      skip = "empty_face_nodes";
    } else if (!source.valid) {
      bool found = true;
      for (int id : f.nodeIds) {
        const int at = work.nodes.findNode(0, work.nodes.no_nodes - 1, id);
        found = found && at >= 0 && work.nodes.nodes[at].id == id;
      }
      skip = found ? "unsupported_face_node_count" : "missing_source_node";
    } else {
      op.build(source, work.targets, work.facing, work.scratch);
      if (!(work.facing.area > 0.0)) {
        skip = "zero_source_face_area";
      } else if (!(work.facing.coupled > 0.0)) {
        // Its radius meets no target face anywhere: it faces nothing.
        skip = "no_target_face_on_radius";
        ++s.unfaced_face_pair_count;
        s.uncoupled_area += work.facing.area;
      } else {
        skip = unknownsOf(source, op, work.n, sIndex, tIndex);
      }
    }
  }
  if (skip != nullptr) {
    ++s.skipped_face_pair_count;
    row.skip_reason = skip;
    rows.addHead(row);
    rows.addRow({});
    return true;
  }
  const int ns = source.nodeCount, nt = static_cast<int>(op.targetNodes.size());
  const bool held = std::find(sIndex.begin(), sIndex.end(), -1) != sIndex.end() ||
                    std::find(tIndex.begin(), tIndex.end(), -1) != tIndex.end();
  if (held && matrix != nullptr && work.rhs == nullptr) {
    error = "gap thermal coupling '" + coupling.name + "' face pair " + std::to_string(pair.pair_id) +
            " touches a fixed-temperature node, whose terms need a right-hand side.";
    return false;
  }
  stampFacePair(source, op, h, sIndex, tIndex, {matrix, work.rhs, work.heldRows});
  if (work.faceHeat != nullptr)
    addFaceHeat(source, (*work.faces.sources)[pair.source_face_index], work, h, *work.faceHeat);
  ++s.assembled_face_pair_count;
  s.assembled_area_sum += work.facing.coupled;
  s.uncoupled_area += work.facing.uncoupled;
  if (matrix != nullptr)
    for (const GapPoint& p : work.facing.points) work.widths.emplace_back(p.distance, p.weight);
  s.max_node_match_distance = std::max(s.max_node_match_distance, op.largestDistance);
  row.effective_pair_area = work.facing.coupled;
  row.pair_conductance = h * work.facing.coupled;
  row.assembled_pair = 1;
  rows.addHead(row);
  // Target nodes by id, so the rows do not follow the order points met them.
  std::vector<int> order(static_cast<std::size_t>(nt));
  for (int j = 0; j < nt; ++j) order[static_cast<std::size_t>(j)] = j;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return op.targetNodes[a]->id < op.targetNodes[b]->id; });
  int index = 0;
  for (int i = 0; i < ns; ++i)
    for (int j : order) {
      if (!op.touched[static_cast<std::size_t>(i * nt + j)]) continue;
      const double g = h * op.X[static_cast<std::size_t>(i * nt + j)];
      ++s.assembled_node_pair_count;
      s.total_node_pair_conductance += g;
      s.min_node_pair_conductance = std::min(s.min_node_pair_conductance, g);
      s.max_node_pair_conductance = std::max(s.max_node_pair_conductance, g);
      const fem::Node& target = *op.targetNodes[static_cast<std::size_t>(j)];
      rows.addRow({distance(*source.nodes[i], target), g, source.nodes[i]->id, target.id, index++});
    }
  return true;
}

// Every output starts empty, so a refusal leaves nothing of an earlier call.
void clearOutputs(GapCouplingRows& rows, std::vector<GapThermalCouplingSummary>& summaries,
                  std::string& error, std::vector<GapFaceHeatWeights>* faceHeat,
                  std::vector<GapHeldNodeWeights>* heldRows) {
  rows.clear();
  summaries.clear();
  error.clear();
  if (faceHeat != nullptr) faceHeat->clear();
  if (heldRows != nullptr) heldRows->clear();
}

// False, with the reason, for inputs no coupling can be assembled on.
bool assemblable(fem::Mesh* mesh, int n, const thermal_network::CoupledSystemRows* matrix,
                 const std::vector<double>* rhs, std::string& error) {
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
  if (rhs != nullptr && static_cast<int>(rhs->size()) != n) {
    error = "gap thermal coupling assembly received an invalid FEM right-hand side size.";
    return false;
  }
  return true;
}

}  // namespace

bool assembleGapThermalCouplings(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                 const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                 const std::map<std::string, int>& namedSurfaces,
                                 const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, int n,
                                 thermal_network::CoupledSystemRows* matrix, GapCouplingRows& rows,
                                 std::vector<GapThermalCouplingSummary>& summaries, std::string& error,
                                 std::vector<GapFaceHeatWeights>* faceHeat, std::vector<double>* rhs,
                                 std::vector<GapHeldNodeWeights>* heldRows) {
  clearOutputs(rows, summaries, error, faceHeat, heldRows);
  if (couplings.empty()) return true;
  // Inputs that cannot be assembled are refused before the pairing runs.
  if (!assemblable(mesh, n, matrix, rhs, error)) return false;
  std::vector<GapFacePairRow> pairRows;
  std::vector<GapPairSummary> pairSummaries;
  if (!computeGapPairingDiagnostics(mesh, pairings, namedSurfaces, autoGroups, pairRows, pairSummaries, error))
    return false;
  return assembleGapThermalCouplingsOfPairs(mesh, couplings, pairings, namedSurfaces, autoGroups, pairRows, n, matrix,
                                            rows, summaries, error, faceHeat, rhs, heldRows);
}

bool assembleGapThermalCouplingsOfPairs(fem::Mesh* mesh, const std::vector<config::GapThermalCouplingSpec>& couplings,
                                        const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                        const std::map<std::string, int>& namedSurfaces,
                                        const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                        const std::vector<GapFacePairRow>& pairRows, int n,
                                        thermal_network::CoupledSystemRows* matrix, GapCouplingRows& rows,
                                        std::vector<GapThermalCouplingSummary>& summaries, std::string& error,
                                        std::vector<GapFaceHeatWeights>* faceHeat, std::vector<double>* rhs,
                                        std::vector<GapHeldNodeWeights>* heldRows) {
  clearOutputs(rows, summaries, error, faceHeat, heldRows);
  if (couplings.empty()) return true;
  if (!assemblable(mesh, n, matrix, rhs, error)) return false;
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
    if (!io::declaredWordAsGiven(io::settings::declaredKey("thermal_network/gap_thermal_couplings", "assembly"),
                                 c.assembly)) {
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
    s.assembly = "surface_projection";
    s.min_node_pair_conductance = DBL_MAX;
    s.max_node_pair_conductance = -DBL_MAX;
    const config::GapPairingDiagnosticSpec& pairing = pairingByName.at(c.pairing);
    s.source_surface = pairing.source_surface;
    s.target_surface = pairing.target_surface;
    s.source_face_count = static_cast<int>(faces->second.sources->size());
    s.target_face_count = static_cast<int>(faces->second.targets->size());
    for (const config::ThermalSurfaceFace& f : *faces->second.sources) s.source_surface_area += f.area;
    const GapTargetSurface targets(*faces->second.targets, *mesh->nodeSet);
    CouplingWork work{faces->second, targets, *mesh->nodeSet, n, {}, {}, {}, {}, faceHeat, rhs, heldRows};
    // The rows of a few face pairs tell how many all of them will take: a
    // large coupling's rows are then placed once, not copied as they grow.
    std::size_t count = 0, done = 0;
    for (const GapFacePairRow& pair : pairRows) count += pair.pairing_name == c.pairing ? 1 : 0;
    const std::size_t first = rows.size();
    rows.reserve(first + std::min<std::size_t>(count, 64) * 16, rows.heads() + count);
    for (const GapFacePairRow& pair : pairRows) {
      if (pair.pairing_name != c.pairing) continue;
      if (!processFacePair(c, pair, work, matrix, s, rows, error)) return false;
      if (++done == 64 && count > done)
        rows.reserve(first + (rows.size() - first) * count / done + (rows.size() - first) * count / (16 * done),
                     rows.heads() + count - done);
    }
    if (s.assembled_node_pair_count >= 1) {
      s.avg_node_pair_conductance = s.total_node_pair_conductance / s.assembled_node_pair_count;
    } else {
      s.min_node_pair_conductance = s.max_node_pair_conductance = s.avg_node_pair_conductance = 0.0;
    }
    s.equivalent_resistance = s.total_node_pair_conductance > 0.0 ? 1.0 / s.total_node_pair_conductance : INFINITY;
    if (matrix != nullptr) judgeWidths(work.widths, pairing.max_gap_distance, s);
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

bool writeGapThermalCouplingAssemblyCsv(const char* path, const GapCouplingRows& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  int error = 0;
  {
    // One row per node pair: a large file, written in blocks with the
    // numbers as "%d" and "%.15e" write them. The cells a face pair's rows
    // share are formed once per face pair: the row's cells up to its node
    // ids, those between its two node pair reals, and those after them.
    io::BlockWriter out(file);
    out.put(std::string(
        "coupling_name,pairing_name,pair_id,accepted_pair,assembled_pair,skip_reason,source_face_index,"
        "target_face_index,source_node_id,target_node_id,node_pair_index,node_distance,effective_pair_area,h_equiv,"
        "pair_conductance,node_pair_conductance,coupling_category,coupling_mode,area_resistance,"
        "layer_thermal_conductivity,layer_thickness\n"));
    std::string lead, middle, tail;
    char number[io::kMaxNumberText];
    const auto cell = [](std::string& text, const std::string& value) {
      text += io::csvCell(value);
      text += ',';
    };
    const auto integer = [&](std::string& text, long long v) {
      text.append(number, io::putInt(number, v));
      text += ',';
    };
    const auto real = [&](std::string& text, double v) { text.append(number, io::putExp(number, v, 15)); };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const GapCouplingRows::Row row = rows[i];
      const GapThermalCouplingAssemblyRow& r = *row.head;
      if (i == 0 || !rows.sameHead(i, i - 1)) {
        lead.clear();
        cell(lead, r.coupling_name);
        cell(lead, r.pairing_name);
        for (int v : {r.pair_id, r.accepted_pair, r.assembled_pair}) integer(lead, v);
        cell(lead, r.skip_reason);
        for (int v : {r.source_face_index, r.target_face_index}) integer(lead, v);
        middle.assign(1, ',');
        for (double v : {r.effective_pair_area, r.h_equiv, r.pair_conductance}) {
          real(middle, v);
          middle += ',';
        }
        tail.assign(1, ',');
        cell(tail, r.coupling_category);
        cell(tail, r.coupling_mode);
        real(tail, r.area_resistance);
        tail += ',';
        real(tail, r.layer_thermal_conductivity);
        tail += ',';
        real(tail, r.layer_thickness);
        tail += '\n';
      }
      const GapCouplingRows::NodePair& p = *row.pair;
      out.put(lead);
      for (int v : {p.source_node_id, p.target_node_id, p.node_pair_index}) {
        out.integer(v);
        out.put(',');
      }
      out.exp(p.node_distance, 15);
      out.put(middle);
      out.exp(p.node_pair_conductance, 15);
      out.put(tail);
    }
    error = out.flush() ? 0 : out.error();
  }
  return io::closeWritten(file, path, error);
}

bool writeGapThermalCouplingAssemblyCsv(const char* path, const std::vector<GapThermalCouplingAssemblyRow>& rows) {
  return writeGapThermalCouplingAssemblyCsv(path, GapCouplingRows::of(rows));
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
