/*
 * Each mesh read or write here logs one line through notAvailable and reports failure as null or
 * false, touching neither file nor mesh.
 */
#include "control/MeshFormatSteps.h"

#include "core/Logs.h"
#include "core/Mesh.h"

namespace controller::mesh_formats {

namespace {

void notAvailable(const char* what) {
  utility::Checker::printCheck("%s: not available in this build\n", what);
}

}  // namespace

std::unique_ptr<fem::Mesh> loadMeshFile(io::File&, io::file_type) {
  notAvailable("mesh reader");
  return nullptr;
}

// False here means nothing was written, not a partly written mesh.
bool writeMeshFile(io::File&, io::file_type, fem::Mesh*) {
  notAvailable("mesh writer");
  return false;
}

bool writeMeshVtk(const char*, fem::Mesh*, const char*) {
  notAvailable("VTK mesh writer");
  return false;
}

}  // namespace controller::mesh_formats
