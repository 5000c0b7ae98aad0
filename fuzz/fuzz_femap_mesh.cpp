// FEMAP mesh files.
#include "fuzz_mesh_readers.h"
#include "formats/FEMAPMeshReader.h"

// A mesh that loads also goes through defineMesh in readMeshFile.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return readMeshFile<io::FEMAPMeshReader>(data, size);
}
