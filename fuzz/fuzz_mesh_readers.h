#pragma once
// One mesh file read by a reader of the given type.
#include <memory>

#include "FuzzSupport.h"
#include "core/io/File.h"
#include "core/mesh/Mesh.h"

template <typename Reader>
int readMeshFile(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fuzzsupport::writeInput("mesh", data, size);
  io::File file("mesh", io::File::TEXT_FILE);
  fuzzsupport::refusalIsFine([&] {
    Reader reader(&file);
    std::unique_ptr<fem::Mesh> mesh = reader.loadMesh();
    if (mesh) mesh->defineMesh();
  });
  return 0;
}
