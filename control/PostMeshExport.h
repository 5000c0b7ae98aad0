#pragma once
// The post-processing mesh file of a run ("post_geom.neu" or "post_geom.orm").
// Its writer is created when the export is set up (the file is in place
// only once written whole), before the mesh is prepared; the mesh is written at the end of
// preprocessing. The object owns writer and file: both are closed on every
// way out, and a run that fails before the export is finished, or whose
// writer fails, removes the file instead of leaving it empty or cut short.
#include <memory>
#include <string>

#include "core/io/File.h"
#include "core/io/FileType.h"
#include "formats/MeshWriter.h"

namespace fem {
class Mesh;
}

namespace controller {

class PostMeshExport {
 public:
  // A FEMAP writer on "post_geom.neu" or an ORMEL writer on "post_geom.orm"
  // by the post-processing type; nothing for any other type.
  explicit PostMeshExport(io::file_type postType);
  ~PostMeshExport();
  PostMeshExport(const PostMeshExport&) = delete;
  PostMeshExport& operator=(const PostMeshExport&) = delete;

  bool hasWriter() const { return writer != nullptr; }
  io::file_type type() const { return postType; }
  // Writes the mesh and releases the writer; the file is kept when written.
  bool write(fem::Mesh* mesh);
  // Releases the writer and keeps the file as it is.
  void keep();

 private:
  bool release();  // false when the file was not written whole

  io::file_type postType;
  std::string path;
  std::unique_ptr<io::File> file;  // outlives the writer on it
  std::unique_ptr<io::MeshWriter> writer;
  bool kept = false;
};

}  // namespace controller
