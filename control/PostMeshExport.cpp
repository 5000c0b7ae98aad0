#include "control/PostMeshExport.h"

#include "core/io/StepFileTable.h"
#include "formats/FEMAPMeshWriter.h"
#include "formats/ORMELMeshWriter.h"

namespace controller {

PostMeshExport::PostMeshExport(io::file_type type) : postType(type) {
  if (type != io::FEMAP && type != io::ORMEL) return;
  path = type == io::FEMAP ? io::kPostMeshFemapFile : io::kPostMeshOrmelFile;
  file = std::make_unique<io::File>(path.c_str(), io::File::TEXT_FILE);
  if (type == io::FEMAP)
    writer = std::make_unique<io::FEMAPMeshWriter>(file.get());
  else
    writer = std::make_unique<io::ORMELMeshWriter>(file.get());
}

PostMeshExport::~PostMeshExport() { abandon(); }

void PostMeshExport::abandon() {
  writer.reset();  // a writer not closed gives its file up
  if (file) file->abandon();
}

bool PostMeshExport::release() {
  // The writer's own close puts the file in place (it ends what it holds);
  // its destructor would give the file up.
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
  if (writer->writeMesh(mesh)) return release();
  // A mesh file its writer did not finish is worse than none: a failed
  // write is closed so that its reason is kept for the run (nothing of the
  // file is left); a mesh the writer declined is given up.
  if (file->hasWriteFailed())
    release();
  else
    abandon();
  return false;
}

void PostMeshExport::skip() { abandon(); }

}  // namespace controller
