#pragma once
// The post-processing mesh file of a run ("post_geom.neu" or "post_geom.orm").
// The file is created when the export is set up, before the mesh is
// prepared, and written at the end of preprocessing. The object owns the
// file: it is closed on every way out, and a run that fails before the
// export is finished removes the file instead of leaving it empty.
#include <memory>
#include <string>

#include "core/File.h"
#include "core/FileType.h"

namespace fem {
class Mesh;
}

namespace controller {

class PostMeshExport {
 public:
  // Creates the file for FEMAP ("post_geom.neu") or ORMEL ("post_geom.orm")
  // post output; no file for any other type.
  explicit PostMeshExport(io::file_type postType);
  ~PostMeshExport();
  PostMeshExport(const PostMeshExport&) = delete;
  PostMeshExport& operator=(const PostMeshExport&) = delete;

  bool hasFile() const { return file != nullptr; }
  io::file_type type() const { return postType; }
  // Writes the mesh in the file's format; the file is kept.
  bool write(fem::Mesh* mesh);
  // Keeps the file as it is, written or not.
  void keep();

 private:
  io::file_type postType;
  std::string path;
  std::unique_ptr<io::File> file;
  bool kept = false;
};

}  // namespace controller
