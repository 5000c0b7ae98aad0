// The steps a run takes from the mesh file to a defined mesh, each timed on
// its own: reading an ORMEL mesh file, defining the mesh (nodes, volumes
// and faces), the two checks for repeated elements and unshared coincident
// nodes, and the mesh file's digest. Best processor time of the repeats,
// with the file's size and the rate at which it was read.
//   mesh_read_bench <mesh.orm> [repeats, default 3]
// A ring to read: bench/whole_run_pace.py --write-ring 32x320x37 sorted ring.orm
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "control/MeshShapeChecks.h"
#include "control/RunFingerprint.h"
#include "core/elements/ElementType.h"
#include "core/io/File.h"
#include "core/mesh/Mesh.h"
#include "formats/ORMELMeshReader.h"

namespace {

double processorSeconds() {
  std::timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Best {
  const char* name;
  double seconds = 1e300;
  void take(double start) { seconds = std::min(seconds, processorSeconds() - start); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mesh_read_bench <mesh.orm> [repeats]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  fem::ElementType::initializeElementType();
  Best read{"read"}, define{"defineMesh"}, duplicates{"warnDuplicateElements"},
      coincident{"warnCoincidentUnsharedNodes"}, digest{"mesh digest"};
  int nodes = 0;
  for (int r = 0; r < repeats; ++r) {
    double start = processorSeconds();
    io::File file(path.c_str(), io::File::TEXT_FILE);
    io::ORMELMeshReader reader(&file);
    std::unique_ptr<fem::Mesh> mesh = reader.loadMesh();
    read.take(start);
    if (!mesh) {
      std::fprintf(stderr, "%s holds no mesh\n", path.c_str());
      return 1;
    }
    nodes = mesh->nodeSet->no_nodes;
    start = processorSeconds();
    mesh->defineMesh();
    define.take(start);
    start = processorSeconds();
    controller::warnDuplicateElements(*mesh);
    duplicates.take(start);
    start = processorSeconds();
    controller::warnCoincidentUnsharedNodes(*mesh);
    coincident.take(start);
    start = processorSeconds();
    // Outside a run's digests each call reads the file anew.
    const controller::ModelFingerprint model = controller::currentModel("", path);
    digest.take(start);
    if (model.mesh.empty()) std::fprintf(stderr, "%s could not be digested\n", path.c_str());
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::printf("%s: %d nodes, %.1f MB, best of %d\n", path.c_str(), nodes, megabytes, repeats);
  for (const Best* step : {&read, &define, &duplicates, &coincident, &digest})
    std::printf("%-28s %8.3f s\n", step->name, step->seconds);
  std::printf("%-28s %8.0f MB/s\n", "read rate", megabytes / read.seconds);
  return 0;
}
