#include "control/PostMeshExport.h"

#include <cstdio>

#include "core/io/RunFileRemoval.h"
#include "formats/FEMAPMeshWriter.h"
#include "formats/ORMELMeshWriter.h"

namespace controller {

PostMeshExport::PostMeshExport(io::file_type type) : postType(type) {
  if (type != io::FEMAP && type != io::ORMEL) return;
  path = type == io::FEMAP ? "post_geom.neu" : "post_geom.orm";
  file = std::make_unique<io::File>(path.c_str(), io::File::TEXT_FILE);
  if (type == io::FEMAP)
    writer = std::make_unique<io::FEMAPMeshWriter>(file.get());
  else
    writer = std::make_unique<io::ORMELMeshWriter>(file.get());
}

PostMeshExport::~PostMeshExport() {
  release();
  if (!kept && !path.empty()) io::removeRunFile(path);
}

bool PostMeshExport::release() {
  // The writer's own close is the checked one (it ends what it holds);
  // its destructor would close without a check.
  bool ok = false;
  if (auto* lines = dynamic_cast<io::FreeFormattedWriter*>(writer.get()))
    ok = lines->close();
  else
    ok = file && file->closeWritten();
  writer.reset();
  return ok;
}

bool PostMeshExport::write(fem::Mesh* mesh) {
  if (!writer) return false;
  bool written = writer->writeMesh(mesh);
  written = release() && written;
  // A mesh file its writer did not finish is worse than none.
  kept = written;
  return written;
}

void PostMeshExport::keep() {
  release();
  kept = true;
}

}  // namespace controller
