// Pairing of two facing surfaces of 10 000 faces each (100 around x 100
// along the axis, the target ring 1 % further out and turned by a third of
// a face): the processor and wall time of one pairing run, its result
// checked against the faces it must find, and the same choices made by a
// scan of every target (the search without the grid) for comparison. Then
// the whole coupling (pairing, projection, stamping into no matrix) on two
// meshed rings of hexahedra of the same size, once with matching nodes and
// once with the outer ring turned by half a cell. Last, what doubling the
// faces does to the pairing when the limits accept nothing (the target's
// normals facing the same way as the source's) and to the angle x height
// grid of flat faces at two heights: each should at most double.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "MeshBuilders.h"
#include "core/elements/Potential.h"
#include "core/mesh/Mesh.h"
#include "thermal_analysis/GapAngleHeightGrid.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapTargetIndex.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace {

config::ThermalSurfaceGroup ring(double r, double turn, double normal, int around, int along) {
  config::ThermalSurfaceGroup g;
  const double dTheta = 2.0 * M_PI / around, dz = 0.2 / along;
  for (int k = 0; k < along; ++k)
    for (int j = 0; j < around; ++j) {
      const double theta = (j + 0.5 + turn) * dTheta - M_PI;
      config::ThermalSurfaceFace f;
      f.centroidX = r * std::cos(theta);
      f.centroidY = r * std::sin(theta);
      f.centroidZ = (k + 0.5) * dz;
      f.area = r * dTheta * dz;
      f.normalX = normal * std::cos(theta);
      f.normalY = normal * std::sin(theta);
      g.faces.push_back(f);
    }
  return g;
}

// Two rings of one radial layer of hexahedra, the inner from r 0.9 to 1.0,
// the outer from 1.01 to 1.1 turned by `turn` cells; every node numbered as
// an unknown. The faces on r 1.0 and 1.01 become the groups rotor and stator.
std::unique_ptr<fem::Mesh> meshedRings(int around, int along, double turn,
                                       std::map<std::string, config::ThermalSurfaceGroup>& groups) {
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> cells;
  const double dz = 0.2 / along, dTheta = 2.0 * M_PI / around;
  const auto ring = [&](double inner, double outer, double shift, int first, int material) {
    const auto id = [&](int i, int j, int k) { return first + i + 2 * ((j % around) + around * k); };
    for (int k = 0; k <= along; ++k)
      for (int j = 0; j < around; ++j)
        for (int i = 0; i < 2; ++i) {
          const double r = i == 0 ? inner : outer, theta = (j + shift) * dTheta;
          nodes.push_back({id(i, j, k), r * std::cos(theta), r * std::sin(theta), k * dz});
        }
    for (int k = 0; k < along; ++k)
      for (int j = 0; j < around; ++j)
        cells.push_back({&fem::VolumeElementType::HEXA_N8E12,
                         {id(0, j, k), id(1, j, k), id(1, j + 1, k), id(0, j + 1, k), id(0, j, k + 1),
                          id(1, j, k + 1), id(1, j + 1, k + 1), id(0, j + 1, k + 1)},
                         material});
  };
  ring(0.9, 1.0, 0.0, 1, 1);
  ring(1.01, 1.1, turn, 1000001, 2);
  std::unique_ptr<fem::Mesh> mesh = meshbuilders::buildMesh(nodes, cells);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    mesh->nodeSet->nodes[i].potential = std::make_unique<fem::Potential>();
    mesh->nodeSet->nodes[i].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
  }
  std::string error;
  for (const config::ThermalSurfaceFace& f : thermal_network::extractThermalMeshFaces(mesh.get(), error)) {
    const double r = std::hypot(f.centroidX, f.centroidY);
    if (!f.isExternal || std::fabs(f.normalZ) > 0.5) continue;
    if (r > 0.95 && r < 1.005) groups["rotor"].faces.push_back(f);
    if (r > 1.005 && r < 1.05) groups["stator"].faces.push_back(f);
  }
  return mesh;
}

void timeCoupling(int around, int along, double turn, const config::GapPairingDiagnosticSpec& pairing) {
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  const std::unique_ptr<fem::Mesh> mesh = meshedRings(around, along, turn, groups);
  config::GapThermalCouplingSpec coupling;
  coupling.name = "gap";
  coupling.pairing = pairing.name;
  coupling.h = 50.0;
  coupling.node_match_tolerance = 0.05;
  thermal_analysis::GapCouplingRows rows;
  std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
  std::string error;
  const std::clock_t cpu = std::clock();
  const bool ok = thermal_analysis::assembleGapThermalCouplings(
      mesh.get(), {coupling}, {pairing}, {}, groups, mesh->nodeSet->no_nodes, nullptr, rows, summaries, error);
  const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  const thermal_analysis::GapThermalCouplingSummary* s = summaries.empty() ? nullptr : &summaries[0];
  std::printf("coupling of meshed rings %zu x %zu faces, turned %.2f cell: %.3f s processor (%s), %d of %d face "
              "pairs stamped, stamped area %.6f of source area %.6f\n",
              groups["rotor"].faces.size(), groups["stator"].faces.size(), turn, cpuSeconds,
              ok ? "ok" : error.c_str(), s ? s->assembled_face_pair_count : 0, s ? s->accepted_face_pair_count : 0,
              s ? s->assembled_area_sum : 0.0, 2.0 * M_PI * 0.2 * std::sin(M_PI / around) * around / M_PI);
}

// Processor seconds of a pairing of two rings whose normals face the same
// way, which the limits accept nowhere: opposite normals lie across the
// axis, beyond the angle the limits allow.
double timeNothingAccepted(int around, int along) {
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  groups["rotor"] = ring(1.0, 0.0, 1.0, around, along);
  groups["stator"] = ring(1.01, 0.3, 1.0, around, along);
  config::GapPairingDiagnosticSpec pairing;
  pairing.name = "airgap";
  pairing.source_surface = "rotor";
  pairing.target_surface = "stator";
  pairing.require_opposite_normals = true;
  pairing.max_theta_distance = 0.5;
  fem::Mesh mesh;
  std::vector<thermal_analysis::GapFacePairRow> rows;
  std::vector<thermal_analysis::GapPairSummary> summaries;
  std::string error;
  const std::clock_t cpu = std::clock();
  thermal_analysis::computeGapPairingDiagnostics(&mesh, {pairing}, {}, groups, rows, summaries, error);
  const double seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  std::printf("  nothing accepted, %d x %d faces: %.3f s processor, %d accepted\n", around * along, around * along,
              seconds, summaries.empty() ? -1 : summaries[0].accepted_pair_count);
  return seconds;
}

// Megabytes of the grid of an annulus of flat faces (no height) at two
// heights, `rings` rings of `around` faces at each.
double gridOfFlatFaces(int around, int rings) {
  std::vector<thermal_analysis::AngleHeightBox> boxes;
  for (double z : {0.0, 0.1})
    for (int r = 0; r < rings; ++r)
      for (int k = 0; k < around; ++k) {
        const double step = 2.0 * M_PI / around, lo = -M_PI + k * step;
        boxes.push_back({lo - 0.05 * step, lo + 1.05 * step, z, z, false});
      }
  const std::clock_t cpu = std::clock();
  const thermal_analysis::GapAngleHeightGrid grid(boxes, 1.0);
  const double seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  const double cells = double(grid.thetaCells()) * grid.zCells();
  const double megabytes = (4.0 * (cells + 1) + 4.0 * grid.listingCount()) / 1e6;
  std::printf("  flat faces at two heights, %zu faces: %d x %d cells, %zu listings, %.2f MB, %.3f s processor\n",
              boxes.size(), grid.thetaCells(), grid.zCells(), grid.listingCount(), megabytes, seconds);
  return megabytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int around = argc > 1 ? std::atoi(argv[1]) : 100, along = argc > 2 ? std::atoi(argv[2]) : 100;
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  groups["rotor"] = ring(1.0, 0.0, 1.0, around, along);
  groups["stator"] = ring(1.01, 0.3, -1.0, around, along);
  config::GapPairingDiagnosticSpec pairing;
  pairing.name = "airgap";
  pairing.source_surface = "rotor";
  pairing.target_surface = "stator";
  pairing.max_gap_distance = 0.02;
  pairing.require_opposite_normals = true;
  fem::Mesh mesh;
  std::vector<thermal_analysis::GapFacePairRow> rows;
  std::vector<thermal_analysis::GapPairSummary> summaries;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  const bool ok = thermal_analysis::computeGapPairingDiagnostics(&mesh, {pairing}, {}, groups, rows, summaries, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  int opposite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) opposite += rows[i].target_face_index == static_cast<int>(i);
  std::printf("faces %d x %d: pairing %.3f s processor, %.3f s wall (%s), %zu rows, %d accepted, %d opposite\n",
              around * along, around * along, cpuSeconds, seconds, ok ? "ok" : error.c_str(), rows.size(),
              summaries.empty() ? 0 : summaries[0].accepted_pair_count, opposite);

  std::vector<thermal_analysis::PlacedFace> sources, targets;
  for (const auto& f : groups["rotor"].faces) sources.push_back(thermal_analysis::placeFace(f));
  for (const auto& f : groups["stator"].faces) targets.push_back(thermal_analysis::placeFace(f));
  const thermal_analysis::GapTargetIndex index(targets);
  std::clock_t scanStart = std::clock();
  int same = 0;
  for (const auto& s : sources) {
    const auto choice = index.scanAll(s, pairing);
    same += choice.bestAccepted == index.choose(s, pairing).bestAccepted && choice.best == index.choose(s, pairing).best;
  }
  const double scanSeconds = double(std::clock() - scanStart) / CLOCKS_PER_SEC;
  std::printf("scan of every target (with two grid searches per face to compare): %.3f s processor, %d of %zu "
              "choices equal\n",
              scanSeconds, same, sources.size());
  timeCoupling(around, along, 0.0, pairing);
  timeCoupling(around, along, 0.5, pairing);
  std::printf("doubling the faces:\n");
  const double once = timeNothingAccepted(around, along), twice = timeNothingAccepted(around, 2 * along);
  std::printf("  pairing time x%.2f\n", once > 0.0 ? twice / once : 0.0);
  const double small = gridOfFlatFaces(4 * around, along / 2), large = gridOfFlatFaces(4 * around, along);
  std::printf("  grid memory x%.2f\n", large / small);
  return ok && opposite == around * along && same == static_cast<int>(sources.size()) ? 0 : 1;
}
