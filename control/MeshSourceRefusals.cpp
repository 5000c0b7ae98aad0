#include "control/MeshSourceRefusals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/MainController.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "formats/MeshReader.h"

namespace controller {

namespace {

// The path as the run reads it: relative paths are the input document's
// directory's, which is the working directory by now.
std::string lookedFor(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  return std::string(directory) + "/" + path;
}

// The blocks a reader of the type takes its nodes and elements from.
std::string blocksOf(const io::MeshReader& reader, io::file_type type) {
  if (type == io::FEMAP) return "node block 403 and element block 404";
  return std::string(reader.nodeHeader) + " block of nodes and " + reader.elementHeader + " block of elements";
}

}  // namespace

void requireReadableMeshFile(const char* path, bool named) {
  const std::string name = path != nullptr ? path : "";
  std::string cause;
  struct stat status;
  if (stat(name.c_str(), &status) != 0) {
    cause = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    cause = std::strerror(EISDIR);
  } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    std::fclose(file);
    return;
  } else {
    cause = std::strerror(errno);
  }
  std::string reason = "ERROR: the mesh file \"" + name + "\" cannot be opened: " + cause + " (looked for " +
                       lookedFor(name) + ")";
  if (!named) {
    reason += std::string("; the input names no mesh file (MESH_FILE of 10_1_Input_Files), so the default ") +
              kDefaultMeshFile + " is read";
  }
  utility::refuse(utility::Error::MESH_ERROR, reason);
}

void refuseMeshFormat(io::file_type type) {
  utility::refuse(utility::Error::MESH_ERROR,
                  "ERROR: INPUT_MESH_FILE " + io::fileTypeName(type) + " (file type " +
                      std::to_string(static_cast<int>(type)) +
                      ") has no mesh reader; the mesh formats read are ORMEL, FEMAP and NASTRAN");
}

void refuseEmptyMesh(const io::MeshReader& reader, io::file_type type, const char* path) {
  std::string found;
  if (reader.no_nodes <= 0)
    found = "it has no node";
  else if (reader.no_volumeElements + reader.no_surfaceElements <= 0)
    found = "it has " + std::to_string(reader.no_nodes) + " nodes but no complete element of a known type";
  else
    found = "an element record ends before its node list is complete";
  utility::refuse(utility::Error::MESH_ERROR,
                  "ERROR: the " + io::fileTypeName(type) + " mesh file \"" + std::string(path != nullptr ? path : "") +
                      "\" holds no mesh: " + found + "; a mesh needs a " + blocksOf(reader, type) +
                      ", each element with its complete node list");
}

}  // namespace controller
