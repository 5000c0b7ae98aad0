// NASTRAN mesh files.
#include "fuzz_mesh_readers.h"
#include "formats/NASTRANMeshReader.h"

// Only the reader type is chosen here; readMeshFile writes, loads and defines the mesh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return readMeshFile<io::NASTRANMeshReader>(data, size);
}
