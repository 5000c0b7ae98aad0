// Cost of an interface thermal resistance: a box of nx x n x n eight-node
// hexahedra cut in two at x = nx/2 (10 x 70 x 70: 55,451 nodes, 5,041 of
// them on the interface), the node split alone and the whole thermal run
// (split, numbering, assembly with the interface stamps, solve, interface
// flows, components and their heat balance). Node ids are shuffled with
// --shuffle so that the mesh's id order is not the grid's.
//   usage: interface_split_bench [--nx 10] [--n 70] [--shuffle] [--no-run]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/assembly/ScalarProblems.h"
#include "core/config/Conditions.h"
#include "thermal_analysis/ComponentHeatBalance.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_analysis/ThermalComponents.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The box with faces x = 0 (11) and x = lx (12), material 2 above the cut,
// node ids optionally shuffled.
std::unique_ptr<fem::Mesh> cutBox(int nx, int n, bool shuffle) {
  meshbuilders::Box box;
  // Cell counts, not node counts: nx cells give nx + 1 planes of nodes, so the defaults make 11 x
  // 71 x 71 = 55,451 nodes, 71 x 71 = 5,041 of them on one plane across x.
  box.nx = nx;
  box.ny = box.nz = n;
  box.lx = 1.0;
  box.ly = box.lz = 1.0;
  // The second face's 1.0 repeats box.lx and has to change with it.
  auto mesh = scalarproblems::boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
  if (shuffle) {
    std::vector<meshbuilders::NodeSpec> nodes;
    std::vector<int> ids(static_cast<std::size_t>(mesh->nodeSet->no_nodes));
    std::iota(ids.begin(), ids.end(), 1);
    // The fixed seed gives both calls of cutBox in a run the same numbering, so the split timed
    // alone and the one in the whole run work on equal meshes.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    std::map<int, int> newId;
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh->nodeSet->nodes[i];
      newId[node.id] = ids[static_cast<std::size_t>(i)];
      // Nodes keep their order and coordinates; only the ids are permuted.
      nodes.push_back({ids[static_cast<std::size_t>(i)], node.x, node.y, node.z});
    }
    // Copies an element under the new ids. Looking up an id missing from newId would insert a
    // zero, so the map has to be complete before the first call.
    const auto spec = [&](const fem::Element& e) {
      meshbuilders::ElementSpec s{e.elementType, {}, e.materialNumber};
      for (const fem::Node* node : e.nodes) s.nodeIds.push_back(newId[node->id]);
      return s;
    };
    std::vector<meshbuilders::ElementSpec> volumes, surfaces;
    for (const fem::VolumeElement& e : mesh->elementSet->volumeElements) volumes.push_back(spec(e));
    // The surface elements carry the numbers 11 and 12 that the given temperatures refer to, so
    // they are rebuilt along with the volumes.
    for (const fem::SurfaceElement& e : mesh->elementSet->surfaceElements) surfaces.push_back(spec(e));
    mesh = meshbuilders::buildMesh(nodes, volumes, surfaces);
  }
  // Materials are set last, on whichever mesh is returned, from the mean x of an element's nodes.
  // With nx = 10 the fifth layer is centred at 0.45 and gets 1, the sixth at 0.55 and gets 2,
  // which puts the cut at x = 0.5.
  for (fem::VolumeElement& e : mesh->elementSet->volumeElements) {
    double x = 0.0;
    for (const fem::Node* node : e.nodes) x += node->x;
    e.materialNumber = x / static_cast<double>(e.nodes.size()) < 0.5 ? 1 : 2;
  }
  return mesh;
}

// Both parts of the benchmark use this one resistance. Its property ids must match the material
// numbers cutBox assigns.
config::InterfaceThermalResistanceSpec fit() {
  config::InterfaceThermalResistanceSpec spec;
  spec.name = "fit";
  spec.side_a_property_ids = {1};
  spec.side_b_property_ids = {2};
  spec.mode = "area_resistance";
  spec.area_resistance = 1e-3;
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  int nx = 10, n = 70;
  bool shuffle = false, wholeRun = true;
  for (int i = 1; i < argc; ++i) {
    // An option that lacks its value at the end of the line falls through and leaves the default;
    // unknown arguments are ignored.
    if (!std::strcmp(argv[i], "--nx") && i + 1 < argc) nx = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--n") && i + 1 < argc) n = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--shuffle")) shuffle = true;
    else if (!std::strcmp(argv[i], "--no-run")) wholeRun = false;
  }

  // The split alone, on a fresh mesh.
  {
    auto mesh = cutBox(nx, n, shuffle);
    // Taken before the split, so that the printed size is that of the uncut mesh.
    const int before = mesh->nodeSet->no_nodes;
    std::vector<config::InterfaceThermalResistanceNodePairRow> pairs;
    std::vector<config::InterfaceThermalResistanceNodeSplitRow> splits;
    std::vector<config::InterfaceThermalResistanceSummary> summaries;
    std::string error;
    const auto t0 = Clock::now();
    if (!thermal_analysis::prepareInterfaceThermalResistanceNodeSplits(mesh.get(), {fit()}, nullptr, pairs, splits,
                                                                       summaries, error)) {
      std::fprintf(stderr, "split failed: %s\n", error.c_str());
      return 1;
    }
    const auto t1 = Clock::now();
    std::printf("mesh: %d nodes, %d elements%s\n", before, mesh->elementSet->no_volumeElements(),
                shuffle ? " (ids shuffled)" : "");
    std::printf("split: %zu interface nodes, %zu node pairs, %.3f s\n", splits.size(), pairs.size(), seconds(t0, t1));
  }
  if (!wholeRun) return 0;

  // The whole run: preprocessing steps, split and system, solve, reports.
  scalarproblems::resetRun(1, 20.0, {11, 12});
  conditions.volume_properties.emplace_back(2, 50.0);
  // The count is kept apart from the vector, so it is refreshed after material 2 is appended.
  fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
  conditions.thermal_network_input.enabled = 1;
  conditions.thermal_network_input.interface_thermal_resistances = {fit()};
  // The hotter face, 11, lies on material 1, side a, so heat crosses the interface from side a to
  // side b.
  scalarproblems::setSources({{fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0},
                              {fem::PotentialSource::POTENTIAL_GIVEN_SURFACE, 12, 20.0}});
  // A new mesh, since the first one was already split; building it stays outside the timing.
  auto mesh = cutBox(nx, n, shuffle);
  const auto t0 = Clock::now();
  scalarproblems::buildSystem(mesh.get());
  const auto t1 = Clock::now();
  LinearSolveSettings settings;
  settings.iccgConv = 1e-10;
  settings.maxIterations = 20000;
  SolveLinearMatrixEquation(0, settings);
  std::vector<double> solution;
  // The solution comes back through a file in the working directory, and reading it counts towards
  // the solve time.
  matrixfiles::readVectorBinary("solution", solution);
  const auto t2 = Clock::now();
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> flows;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> flowSummaries;
  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> balance;
  std::string error;
  thermal_analysis::computeInterfaceThermalResistanceFlows(
      conditions.thermal_network_input.interface_resistance_node_pairs, solution, mesh.get(), flows, flowSummaries,
      error);
  // Needs the flows computed just before, so the two reports cannot change places.
  thermal_analysis::computeThermalComponentHeatBalance(mesh.get(), {}, {}, {}, {}, flows, solution, balance, error);
  const auto t3 = Clock::now();
  std::printf("run: build (split, numbering, assembly, stamps) %.3f s, solve %.3f s, reports %.3f s, total %.3f s\n",
              seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), seconds(t0, t3));
  // One resistance was configured, so the first summary is the one to print.
  if (!flowSummaries.empty())
    std::printf("interface heat %.6e W over %d faces\n", flowSummaries[0].total_heat_side_a_to_side_b,
                flowSummaries[0].interface_face_count);
  return 0;
}
