// Pairing of two facing surfaces of 10 000 faces each (100 around x 100
// along the axis, the target ring 1 % further out and turned by a third of
// a face): the processor and wall time of one pairing run, its result
// checked against the faces it must find, and the same choices made by a
// scan of every target (the search without the grid) for comparison.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "core/Mesh.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapTargetIndex.h"

namespace {

thermal_network::ThermalSurfaceGroup ring(double r, double turn, double normal, int around, int along) {
  thermal_network::ThermalSurfaceGroup g;
  const double dTheta = 2.0 * M_PI / around, dz = 0.2 / along;
  for (int k = 0; k < along; ++k)
    for (int j = 0; j < around; ++j) {
      const double theta = (j + 0.5 + turn) * dTheta - M_PI;
      thermal_network::ThermalSurfaceFace f;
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

}  // namespace

int main(int argc, char** argv) {
  const int around = argc > 1 ? std::atoi(argv[1]) : 100, along = argc > 2 ? std::atoi(argv[2]) : 100;
  std::map<std::string, thermal_network::ThermalSurfaceGroup> groups;
  groups["rotor"] = ring(1.0, 0.0, 1.0, around, along);
  groups["stator"] = ring(1.01, 0.3, -1.0, around, along);
  thermal_network::GapPairingDiagnosticSpec pairing;
  pairing.name = "airgap";
  pairing.source_surface = "rotor";
  pairing.target_surface = "stator";
  pairing.max_gap_distance = 0.02;
  pairing.require_opposite_normals = true;
  fem::Mesh mesh;
  std::vector<thermal_network::GapFacePairRow> rows;
  std::vector<thermal_network::GapPairSummary> summaries;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  const bool ok =
      thermal_network::computeGapPairingDiagnostics(&mesh, {pairing}, {}, groups, rows, summaries, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  int opposite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) opposite += rows[i].target_face_index == static_cast<int>(i);
  std::printf("faces %d x %d: pairing %.3f s processor, %.3f s wall (%s), %zu rows, %d accepted, %d opposite\n",
              around * along, around * along, cpuSeconds, seconds, ok ? "ok" : error.c_str(), rows.size(),
              summaries.empty() ? 0 : summaries[0].accepted_pair_count, opposite);

  std::vector<thermal_network::PlacedFace> sources, targets;
  for (const auto& f : groups["rotor"].faces) sources.push_back(thermal_network::placeFace(f));
  for (const auto& f : groups["stator"].faces) targets.push_back(thermal_network::placeFace(f));
  const thermal_network::GapTargetIndex index(targets);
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
  return ok && opposite == around * along && same == static_cast<int>(sources.size()) ? 0 : 1;
}
