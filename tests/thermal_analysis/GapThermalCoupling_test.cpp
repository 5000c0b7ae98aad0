// Heat across a gap between two concentric annular sectors, solved like a
// run: the gap conductance of every model mode against the series law of
// two cylindrical walls and a film, whatever node_match_tolerance says;
// coefficients that are not finite, refused. The projection coupling of
// hand-made plane patches against closed forms: symmetric, positive
// semidefinite, zero row sums, h A dT for a uniform difference, no heat for
// a field both meshes hold, the consistent face matrix on matching faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GapAnnuli.h"
#include "TestSupport.h"
#include "core/elements/Potential.h"
#include "core/io/RunRefusal.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "assembly/FaceMatrix.h"
#include "thermal_network/CoupledSystemRows.h"

using fem::PotentialSource;
using namespace scalarproblems;

namespace {

constexpr double kK1 = 10.0, kK2 = 6.0, kT1 = 100.0, kT4 = 20.0;

class GapCoupledRun : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
  gapannuli::Annuli annuli;

  // The run's record: the two materials, fixed temperatures on r1 and r4,
  // one pairing from the inner sector's outer face to the outer sector's
  // inner face and one coupling over it, as the caller adjusts it.
  config::GapThermalCouplingSpec& prepare() {
    resetRun(1, kK1, {11, 12, 13, 14});
    conditions.volume_properties.emplace_back(2, kK2);
    fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, kT1},
                {PotentialSource::POTENTIAL_GIVEN_SURFACE, 14, kT4}});
    auto& input = conditions.thermal_network_input;
    input.enabled = 1;
    input.surface_groups = {{"rotor_outer", 12}, {"stator_bore", 13}};
    config::GapPairingDiagnosticSpec pairing;
    pairing.name = "airgap";
    pairing.source_surface = "rotor_outer";
    pairing.target_surface = "stator_bore";
    input.gap_pairing_diagnostics = {pairing};
    config::GapThermalCouplingSpec coupling;
    coupling.name = "gap1";
    coupling.pairing = "airgap";
    coupling.node_match_tolerance = 1.5 * (annuli.r3 - annuli.r2);
    input.gap_thermal_couplings = {coupling};
    return input.gap_thermal_couplings.front();
  }

  // Heat from the inner to the outer sector through the stamped node pairs
  // of the solved run, and the coupling's summary.
  double solvedGapHeat(fem::Mesh& mesh, thermal_analysis::GapThermalCouplingSummary& summary) {
    buildSystem(&mesh);
    const std::vector<double> solution = solveFiles();
    EXPECT_FALSE(solution.empty());
    const auto& input = conditions.thermal_network_input;
    thermal_analysis::GapCouplingRows kept;
    std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
    std::string error;
    EXPECT_TRUE(thermal_analysis::assembleGapThermalCouplings(
        &mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics, input.surface_groups,
        input.thermal_surface_groups, input.fem_unknown_count, nullptr, kept, summaries, error))
        << error;
    const std::vector<thermal_analysis::GapThermalCouplingAssemblyRow> rows = kept.rows();
    EXPECT_EQ(summaries.size(), 1u);
    if (!summaries.empty()) summary = summaries.front();
    const fem::NodeSet& nodes = *mesh.nodeSet;
    const auto valueOf = [&](int id) {
      return nodeValue(nodes.nodes[nodes.findNode(0, nodes.no_nodes - 1, id)], solution);
    };
    double q = 0.0;
    for (const auto& r : rows)
      if (r.assembled_pair == 1) q += r.node_pair_conductance * (valueOf(r.source_node_id) - valueOf(r.target_node_id));
    return q;
  }

  double seriesLawHeat(double h) const {
    const gapannuli::Annuli& a = annuli;
    // The gap area of a pair is the smaller face: the inner sector's.
    const double gapArea = a.sweep * a.r2 * a.length;
    const double resistance = std::log(a.r2 / a.r1) / (a.sweep * kK1 * a.length) + 1.0 / (h * gapArea) +
                              std::log(a.r4 / a.r3) / (a.sweep * kK2 * a.length);
    return (kT1 - kT4) / resistance;
  }
};

struct ModeCase {
  const char* mode;
  std::function<void(config::GapThermalCouplingSpec&)> set;
  double hEquiv;  // worked out by hand from the parameters set
};

TEST_F(GapCoupledRun, HeatAcrossTheGapFollowsTheSeriesLawInEveryMode) {
  using Spec = config::GapThermalCouplingSpec;
  const ModeCase cases[] = {
      {"h", [](Spec& c) { c.h = 40.0; }, 40.0},
      // 0.4 W/mK x 3 / 0.02 m
      {"nu", [](Spec& c) { c.nu = 3.0; c.air_thermal_conductivity = 0.4; c.gap_thickness = 0.02; }, 60.0},
      // 0.5 / 0.01
      {"k_over_gap", [](Spec& c) { c.k = 0.5; c.gap_thickness = 0.01; }, 50.0},
      // 0.3 / 0.01
      {"thin_layer", [](Spec& c) { c.layer_thermal_conductivity = 0.3; c.layer_thickness = 0.01; }, 30.0},
      // 1 / 0.025
      {"area_resistance", [](Spec& c) { c.area_resistance = 0.025; }, 40.0},
      // at rest Re = 0: Nu = max(c0 + c1 * 0^0.8 * Pr^0.3, nu_min) = 2; h = 2 * 0.5 / 0.02
      {"rotating_gap_power_law",
       [](Spec& c) {
         auto& g = c.rotating_gap;
         g.gap_thickness = 0.02;
         g.rotor_radius = 1.2;
         g.air_thermal_conductivity = 0.5;
         g.air_density = 1.2;
         g.air_dynamic_viscosity = 1.8e-5;
         g.air_prandtl = 0.7;
         g.correlation.c0 = 2.0;
         g.correlation.c1 = 0.03;
         g.correlation.re_exponent = 0.8;
         g.correlation.pr_exponent = 0.3;
         g.correlation.nu_min = 1.5;
       },
       50.0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    config::GapThermalCouplingSpec& coupling = prepare();
    coupling.mode = c.mode;
    c.set(coupling);
    auto mesh = gapannuli::buildAnnuli(annuli);
    thermal_analysis::GapThermalCouplingSummary summary;
    const double q = solvedGapHeat(*mesh, summary);
    EXPECT_NEAR(summary.model.h_equiv, c.hEquiv, 1e-12 * c.hEquiv);
    EXPECT_EQ(summary.accepted_face_pair_count, annuli.angularCells);
    EXPECT_EQ(summary.assembled_face_pair_count, annuli.angularCells);
    const double expected = seriesLawHeat(c.hEquiv);
    EXPECT_NEAR(q, expected, 5e-3 * expected);
  }
}

TEST_F(GapCoupledRun, NoNodeIsMatchedSoTheToleranceTakesNoPart) {
  // The gap is 0.02 wide; a tolerance of 1e-9 once left every pair out.
  for (double tolerance : {1e-9, 1.0}) {
    config::GapThermalCouplingSpec& coupling = prepare();
    coupling.node_match_tolerance = tolerance;
    coupling.h = 40.0;
    auto mesh = gapannuli::buildAnnuli(annuli);
    thermal_analysis::GapThermalCouplingSummary summary;
    const double q = solvedGapHeat(*mesh, summary);
    EXPECT_EQ(summary.assembled_face_pair_count, annuli.angularCells);
    EXPECT_NEAR(q, seriesLawHeat(40.0), 5e-3 * seriesLawHeat(40.0));
  }
}

TEST_F(GapCoupledRun, NonFiniteConductancesAreRefused) {
  const struct {
    const char* mode;
    std::function<void(config::GapThermalCouplingSpec&)> set;
  } cases[] = {
      {"h", [](auto& c) { c.h = NAN; }},
      {"area_resistance", [](auto& c) { c.area_resistance = 1e-320; }},  // 1 / r overflows
      {"k_over_gap", [](auto& c) { c.k = 1.0; c.gap_thickness = 1e-320; }},  // k / g overflows
  };
  for (const auto& c : cases) {
    config::GapThermalCouplingSpec& coupling = prepare();
    coupling.mode = c.mode;
    c.set(coupling);
    auto mesh = gapannuli::buildAnnuli(annuli);
    SCOPED_TRACE(c.mode);
    try {
      buildSystem(mesh.get());
      FAIL() << "a non-finite conductance was stamped";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), 4);
      EXPECT_NE(std::string(refusal.what()).find("Thermal gap coupling assembly failed: gap thermal coupling 'gap1' computed a non-finite"),
                std::string::npos)
          << refusal.what();
    }
  }
}

// Plane patches across a gap about the z axis: the source in the plane
// x = 1, the target in x = 1.1, both spanning u = y / x in [-0.1, 0.1] and
// z in [0, 0.2]. The radius through a source point (1, u, z) meets the
// target at (1.1, 1.1 u, z): a field of u and z alone is the same at x and
// p(x), so a coupling that is exact passes no heat for it.
enum class Kind { Quad4, Quad8, Tri3, Tri6 };

struct Patch {
  Kind kind;
  int cellsU, cellsV;
  double u0 = -0.1, u1 = 0.1;  // target patches may be turned by a shift of u
};

struct PatchMesh {
  std::vector<meshbuilders::NodeSpec> nodes;
  config::ThermalSurfaceGroup source, target;
};

// Adds the faces of a patch in the plane x = radius, node ids from `first`
// on (a lattice of half cells, shared between neighbouring faces).
void addPatch(PatchMesh& mesh, config::ThermalSurfaceGroup& group, const Patch& p, double radius, int first,
              bool outward) {
  const int nu = 2 * p.cellsU, nv = 2 * p.cellsV;
  const auto id = [&](int i, int j) { return first + i + (nu + 1) * j; };
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const double u = p.u0 + (p.u1 - p.u0) * i / nu, z = 0.2 * j / nv;
      mesh.nodes.push_back({id(i, j), radius, radius * u, z});
    }
  const bool second = p.kind == Kind::Quad8 || p.kind == Kind::Tri6;
  const auto face = [&](std::vector<std::array<int, 2>> corners) {
    config::ThermalSurfaceFace f;
    const std::size_t n = corners.size();
    if (!outward) std::reverse(corners.begin() + 1, corners.end());
    for (const auto& c : corners) f.nodeIds.push_back(id(c[0], c[1]));
    if (second) {
      std::vector<std::array<int, 2>> mids;
      for (std::size_t k = 0; k < n; ++k) {
        const auto& a = corners[k];
        const auto& b = corners[(k + 1) % n];
        mids.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
      }
      // 8-node quadrilaterals list the mid-side nodes of 1-2, 4-3, 1-4, 2-3.
      if (n == 4) mids = {mids[0], mids[2], mids[3], mids[1]};
      for (const auto& m : mids) f.nodeIds.push_back(id(m[0], m[1]));
    }
    double cu = 0.0, cz = 0.0, area = 0.0;
    for (const auto& c : corners) {
      cu += p.u0 + (p.u1 - p.u0) * c[0] / nu;
      cz += 0.2 * c[1] / nv;
    }
    const double du = radius * (p.u1 - p.u0) * 2.0 / nu, dz = 0.2 * 2.0 / nv;
    area = n == 4 ? du * dz : du * dz / 2.0;
    f.area = area;
    f.centroidX = radius;
    f.centroidY = radius * cu / n;
    f.centroidZ = cz / n;
    f.normalX = outward ? 1.0 : -1.0;
    group.faces.push_back(f);
  };
  for (int j = 0; j < nv; j += 2)
    for (int i = 0; i < nu; i += 2) {
      if (p.kind == Kind::Quad4 || p.kind == Kind::Quad8) {
        face({{{i, j}, {i + 2, j}, {i + 2, j + 2}, {i, j + 2}}});
      } else {
        face({{{i, j}, {i + 2, j}, {i + 2, j + 2}}});
        face({{{i, j}, {i + 2, j + 2}, {i, j + 2}}});
      }
    }
}

// Every node with its own unknown (its place in the node set).
std::unique_ptr<fem::Mesh> patchMesh(const PatchMesh& patches) {
  auto mesh = meshbuilders::buildMesh(patches.nodes, {});
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    mesh->nodeSet->nodes[i].potential = std::make_unique<fem::Potential>();
    mesh->nodeSet->nodes[i].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
  }
  return mesh;
}

config::GapPairingDiagnosticSpec patchPairing() {
  config::GapPairingDiagnosticSpec pairing;
  pairing.name = "airgap";
  pairing.source_surface = "src";
  pairing.target_surface = "tgt";
  return pairing;
}

config::GapThermalCouplingSpec patchCoupling(double h) {
  config::GapThermalCouplingSpec coupling;
  coupling.name = "gap1";
  coupling.pairing = "airgap";
  coupling.h = h;
  return coupling;
}

// A source patch in x = 1 (node ids from 1) and a target patch in x = 1.1
// (from 1001) on one mesh, every node its own unknown, and the coupling of
// h over them, stamped into `matrix` when one is given.
struct CoupledPatches {
  CoupledPatches(const Patch& source, const Patch& target) {
    addPatch(patches, patches.source, source, 1.0, 1, true);
    addPatch(patches, patches.target, target, 1.1, 1001, false);
    mesh = patchMesh(patches);
    n = mesh->nodeSet->no_nodes;
  }
  bool assemble(double h, thermal_network::CoupledSystemRows* matrix) {
    thermal_analysis::GapCouplingRows kept;
    const bool done = thermal_analysis::assembleGapThermalCouplings(
        mesh.get(), {patchCoupling(h)}, {patchPairing()}, {}, {{"src", patches.source}, {"tgt", patches.target}}, n,
        matrix, kept, summaries, error);
    rows = kept.rows();
    return done;
  }

  PatchMesh patches;
  std::unique_ptr<fem::Mesh> mesh;
  int n = 0;
  std::vector<thermal_analysis::GapThermalCouplingAssemblyRow> rows;
  std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
  std::string error;
};

struct OperatorCase {
  const char* what;
  Patch source, target;
  bool quadraticField;  // both sides hold quadratics in u and z
};

TEST(GapProjectionCoupling, IsSymmetricSemidefiniteAndExactForFieldsBothSidesHold) {
  constexpr double h = 25.0;
  const OperatorCase cases[] = {
      {"matching quadrilaterals", {Kind::Quad4, 2, 2}, {Kind::Quad4, 2, 2}, false},
      {"quadrilaterals 2x2 on 3x3", {Kind::Quad4, 2, 2}, {Kind::Quad4, 3, 3}, false},
      {"quadrilaterals on triangles", {Kind::Quad4, 3, 2}, {Kind::Tri3, 2, 3}, false},
      {"triangles on quadrilaterals", {Kind::Tri3, 2, 2}, {Kind::Quad4, 3, 2}, false},
      {"8-node on 8-node, 2x2 on 3x3", {Kind::Quad8, 2, 2}, {Kind::Quad8, 3, 3}, true},
      {"8-node on 6-node triangles", {Kind::Quad8, 2, 1}, {Kind::Tri6, 3, 2}, true},
      {"6-node triangles on 8-node", {Kind::Tri6, 2, 2}, {Kind::Quad8, 3, 2}, true},
      {"matching 8-node", {Kind::Quad8, 2, 2}, {Kind::Quad8, 2, 2}, true},
  };
  for (const OperatorCase& c : cases) {
    SCOPED_TRACE(c.what);
    CoupledPatches gap(c.source, c.target);
    const PatchMesh& patches = gap.patches;
    const auto& mesh = gap.mesh;
    const int n = gap.n;
    const auto& rows = gap.rows;
    const auto& summaries = gap.summaries;
    thermal_network::CoupledSystemRows matrix(n);
    ASSERT_TRUE(gap.assemble(h, &matrix)) << gap.error;
    ASSERT_EQ(summaries.size(), 1u);
    const auto& s = summaries[0];
    const double area = 0.2 * 0.2, scale = h * area;
    EXPECT_EQ(s.assembled_face_pair_count, static_cast<int>(patches.source.faces.size()));
    EXPECT_EQ(s.uncoupled_area, 0.0);
    EXPECT_NEAR(s.assembled_area_sum, area, 1e-14);
    EXPECT_NEAR(s.total_node_pair_conductance, scale, 1e-13 * scale);
    // From 0.1 on the axis' plane to 0.1 sqrt(1 + 0.1^2) at u = +-0.1.
    EXPECT_GT(s.max_node_match_distance, 0.1);
    EXPECT_LE(s.max_node_match_distance, 0.1 * std::sqrt(1.0 + 0.01));
    EXPECT_EQ(s.assembly, "surface_projection");

    std::vector<double> field(static_cast<std::size_t>(n)), uniform(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
      const fem::Node& node = mesh->nodeSet->nodes[i];
      const double u = node.y / node.x, z = node.z;
      field[static_cast<std::size_t>(i)] = 3.0 + 40.0 * u - 7.0 * z + 90.0 * u * z +
                                           (c.quadraticField ? 200.0 * u * u - 60.0 * z * z : 0.0);
      if (c.source.kind == Kind::Tri3 || c.target.kind == Kind::Tri3) field[static_cast<std::size_t>(i)] -= 90.0 * u * z;
      if (node.id < 1000) uniform[static_cast<std::size_t>(i)] = 1.0;
    }
    std::set<int> used;  // first-order patches leave their half-step nodes out
    for (const auto* g : {&patches.source, &patches.target})
      for (const auto& f : g->faces) used.insert(f.nodeIds.begin(), f.nodeIds.end());
    double uniformHeat = 0.0, worstField = 0.0;
    for (int i = 0; i < n; ++i) {
      double cf = 0.0, cu = 0.0;
      if (used.count(mesh->nodeSet->nodes[i].id) > 0) {
        EXPECT_GT(matrix.diagonalAt(i), 0.0);
      }
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(matrix.at(i, j), matrix.at(j, i));
        cf += matrix.at(i, j) * field[static_cast<std::size_t>(j)];
        cu += matrix.at(i, j) * uniform[static_cast<std::size_t>(j)];
      }
      worstField = std::max(worstField, std::fabs(cf));
      if (uniform[static_cast<std::size_t>(i)] == 1.0) uniformHeat += cu;
    }
    for (double sum : matrix.rowSums()) EXPECT_NEAR(sum, 0.0, 1e-13 * scale);
    EXPECT_NEAR(uniformHeat, scale, 1e-13 * scale);
    EXPECT_LT(worstField, 1e-11 * scale * 100.0);
    // Positive semidefinite: v^T K v >= 0 for a spread of vectors.
    for (int trial = 0; trial < 20; ++trial) {
      double q = 0.0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          q += std::sin(1.3 * (i + 1) * (trial + 1)) * matrix.at(i, j) * std::sin(1.3 * (j + 1) * (trial + 1));
      EXPECT_GE(q, -1e-12 * scale);
    }
    // The rows: each face pair's node pair conductances add up to its
    // conductance, h times its area.
    std::map<int, double> byPair;
    for (const auto& r : rows) {
      EXPECT_EQ(r.skip_reason, "");
      EXPECT_LT(r.source_node_id, 1000);
      EXPECT_GT(r.target_node_id, 1000);
      byPair[r.pair_id] += r.node_pair_conductance;
      EXPECT_NEAR(r.pair_conductance, h * r.effective_pair_area, 1e-15 * scale);
    }
    for (const auto& r : rows) EXPECT_NEAR(byPair[r.pair_id], r.pair_conductance, 1e-13 * scale);
  }
}

TEST(GapProjectionCoupling, MatchingFacesGiveTheConsistentFaceMatrix) {
  // Target nodes are the source nodes moved out along their radius: every
  // row joins nodes of one face pair, with h integral N_i N_j dA of the face.
  constexpr double h = 25.0;
  for (Kind kind : {Kind::Quad4, Kind::Quad8, Kind::Tri3, Kind::Tri6}) {
    CoupledPatches gap({kind, 1, 1}, {kind, 1, 1});
    const PatchMesh& patches = gap.patches;
    const auto& mesh = gap.mesh;
    const int n = gap.n;
    const auto& rows = gap.rows;
    ASSERT_TRUE(gap.assemble(h, nullptr)) << gap.error;
    for (std::size_t f = 0; f < patches.source.faces.size(); ++f) {
      const auto& source = patches.source.faces[f];
      const auto& target = patches.target.faces[f];  // laid out alike
      const int m = static_cast<int>(source.nodeIds.size());
      fem::Node* nodes[9] = {};
      for (int k = 0; k < m; ++k)
        nodes[k] = &mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, n - 1, source.nodeIds[k])];
      matrix::FaceMatrix face;
      ASSERT_TRUE(matrix::integrateFace(nodes, m, h, face));
      const double a = face.area;
      ASSERT_GT(a, 0.0);
      int seen = 0;
      for (const auto& r : rows) {
        if (r.source_face_index != static_cast<int>(f)) continue;
        const auto i = std::find(source.nodeIds.begin(), source.nodeIds.end(), r.source_node_id) - source.nodeIds.begin();
        // Target nodes of a reversed face: the same places, another order.
        const auto& t = mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, n - 1, r.target_node_id)];
        int j = -1;
        for (int k = 0; k < m; ++k)
          if (std::fabs(nodes[k]->y / nodes[k]->x - t.y / t.x) < 1e-12 && std::fabs(nodes[k]->z - t.z) < 1e-12) j = k;
        ASSERT_GE(j, 0);
        ASSERT_LT(i, m);
        EXPECT_NEAR(r.node_pair_conductance, face.at(static_cast<int>(i), j), 1e-13 * h * a);
        ++seen;
      }
      (void)target;
      EXPECT_EQ(seen, m * m);
    }
  }
}

TEST(GapProjectionCoupling, PlacesThatFaceNoTargetFaceAreNotCoupled) {
  // The target patches cover u in [0, 0.1] only: the radius of a source
  // point at u < 0 meets no target face. That half of the source patch,
  // wherever its faces' edges and integration points lie, is left out
  // whole: the coupled area is the other half, a uniform difference passes
  // h times it, and the matrix keeps its zero row sums and symmetry.
  constexpr double h = 25.0;
  const struct {
    const char* what;
    Patch source, target;
  } cases[] = {
      {"quadrilaterals 3x2 on 2x3", {Kind::Quad4, 3, 2}, {Kind::Quad4, 2, 3, 0.0, 0.1}},
      {"8-node 3x1 on 6-node 1x2", {Kind::Quad8, 3, 1}, {Kind::Tri6, 1, 2, 0.0, 0.1}},
      {"triangles 3x3 on 8-node 2x2", {Kind::Tri3, 3, 3}, {Kind::Quad8, 2, 2, 0.0, 0.1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CoupledPatches gap(c.source, c.target);
    const auto& mesh = gap.mesh;
    const int n = gap.n;
    thermal_network::CoupledSystemRows matrix(n);
    ASSERT_TRUE(gap.assemble(h, &matrix)) << gap.error;
    const auto& s = gap.summaries.at(0);
    const auto& rows = gap.rows;
    const double half = 0.1 * 0.2;  // x = 1, 0 <= y <= 0.1, 0 <= z <= 0.2
    EXPECT_NEAR(s.assembled_area_sum, half, 1e-13);
    EXPECT_NEAR(s.uncoupled_area, half, 1e-13);
    EXPECT_NEAR(s.total_node_pair_conductance, h * half, 1e-12 * h * half);
    double uniformHeat = 0.0;
    for (int i = 0; i < n; ++i) {
      if (mesh->nodeSet->nodes[i].id >= 1000) continue;
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(matrix.at(i, j), matrix.at(j, i));
        if (mesh->nodeSet->nodes[j].id < 1000) uniformHeat += matrix.at(i, j);
      }
    }
    for (double sum : matrix.rowSums()) EXPECT_NEAR(sum, 0.0, 1e-13 * h * half);
    EXPECT_NEAR(uniformHeat, h * half, 1e-12 * h * half);
    // Source faces wholly at u < 0 face nothing and are skipped as such.
    int unfaced = 0;
    for (const auto& r : rows) unfaced += r.skip_reason == "no_target_face_on_radius" ? 1 : 0;
    EXPECT_EQ(unfaced, s.unfaced_face_pair_count);
    EXPECT_GT(unfaced, 0);
  }
}

}  // namespace

