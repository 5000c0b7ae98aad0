#pragma once
// The post-processing mesh file of a run ("post_geom.neu" or "post_geom.orm").
// Its writer is created when the export is set up, before the mesh is
// prepared; the mesh is written at the end of preprocessing, and only a
// mesh written whole puts the file in place. The object owns writer and
// file: an export skipped, or a run that fails before the export is
// finished, gives the writer's file up, so no empty or cut file is created
// and an earlier one stays as it was; a writer that fails leaves no file.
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
  // Gives the writer's file up: nothing is created, an earlier file stays.
  void skip();

 private:
  bool release();  // false when the file was not written whole
  void abandon();  // closes writer and file without putting the file in place

  io::file_type postType;
  std::string path;
  std::unique_ptr<io::File> file;  // outlives the writer on it
  std::unique_ptr<io::MeshWriter> writer;
};

}  // namespace controller
