// The two files of a Yarro mesh: the bytes up to the first NUL are the main
// file, the rest the range file.
#include <cstring>

#include "FuzzSupport.h"
#include "core/io/File.h"
#include "formats/YarroMeshReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  const void* nul = std::memchr(data, 0, size);
  const size_t split = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  fuzzsupport::writeInput("mesh.yarro", data, split);
  fuzzsupport::writeInput("mesh.range", data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);
  io::File main("mesh.yarro", io::File::TEXT_FILE);
  io::File range("mesh.range", io::File::TEXT_FILE);
  fuzzsupport::refusalIsFine([&] {
    io::YarroMeshReader reader(&main, &range);
    std::unique_ptr<fem::Mesh> mesh = reader.loadMesh();
    if (mesh) mesh->defineMesh();
  });
  return 0;
}
