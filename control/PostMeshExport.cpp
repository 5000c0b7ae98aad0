#include "control/PostMeshExport.h"

#include <cstdio>

#include "control/MeshFormatSteps.h"

namespace controller {

PostMeshExport::PostMeshExport(io::file_type type) : postType(type) {
  if (type == io::FEMAP)
    path = "post_geom.neu";
  else if (type == io::ORMEL)
    path = "post_geom.orm";
  else
    return;
  file = std::make_unique<io::File>(path.c_str(), io::File::TEXT_FILE);
  file->writeOpen();
}

PostMeshExport::~PostMeshExport() {
  if (!file) return;
  file->close();
  if (!kept) std::remove(path.c_str());
}

bool PostMeshExport::write(fem::Mesh* mesh) {
  if (!file) return false;
  const bool written = mesh_formats::writeMeshFile(*file, postType, mesh);
  // A mesh file the writer did not finish is worse than none.
  kept = written;
  file->close();
  return written;
}

void PostMeshExport::keep() {
  kept = true;
  if (file) file->close();
}

}  // namespace controller
