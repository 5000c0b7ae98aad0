/*
 * Builds the sentence a user sees when a mesh cannot be loaded and ends the run through
 * utility::refuse. The functions share no state; refuseEmptyMesh judges the counts held by the
 * reader, so that reader must have done its counting first.
 */
#include "control/MeshSourceRefusals.h"

#include <string>

#include "control/MainController.h"
#include "core/io/Error.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunRefusal.h"
#include "formats/MeshReader.h"

namespace controller {

namespace {

// The blocks a reader of the type takes its nodes and elements from.
std::string blocksOf(const io::MeshReader& reader, io::file_type type) {
  if (type == io::FEMAP) return "node block 403 and element block 404";
  return std::string(reader.nodeHeader) + " block of nodes and " + reader.elementHeader + " block of elements";
}

}  // namespace

// Returns only when unreadableFileCause gives an empty cause; a null path is checked as an empty
// name.
void requireReadableMeshFile(const char* path, bool named) {
  const std::string name = path != nullptr ? path : "";
  const std::string cause = io::unreadableFileCause(name);
  if (cause.empty()) return;
  std::string reason = "ERROR: the mesh file \"" + name + "\" cannot be opened: " + cause + " (looked for " +
                       io::lookedForPath(name) + ")";
  if (!named) {
    reason += std::string("; the input names no mesh file (MESH_FILE of 10_1_Input_Files), so the default ") +
              kDefaultMeshFile + " is read";
  }
  utility::refuse(utility::Error::MESH_ERROR, reason);
}

void refuseMeshFormat(io::file_type type) {
  // The list of formats is fixed text, so a new reader needs it extended by hand.
  utility::refuse(utility::Error::MESH_ERROR,
                  "ERROR: INPUT_MESH_FILE " + io::fileTypeName(type) + " (file type " +
                      std::to_string(static_cast<int>(type)) +
                      ") has no mesh reader; the mesh formats read are ORMEL, FEMAP and NASTRAN");
}

void refuseEmptyMesh(const io::MeshReader& reader, io::file_type type, const char* path) {
  std::string found;
  // The order matters: 8 nodes with 0 + 0 elements gives the second reason. The last one is
  // reached by elimination, not tested, so a call for a complete mesh would wrongly report a
  // cut-off record.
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
