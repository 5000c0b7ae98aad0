#pragma once
// Why a run's mesh cannot be loaded, said in full: the mesh file that cannot
// be opened (with the path looked for), the mesh format that has no reader
// (with the formats that have one), and the file a reader found no mesh in.
// Each refuses the run with the mesh error code and its reason.
#include "core/io/FileType.h"

namespace io {
class MeshReader;
}

namespace controller {

// Refuses a mesh file that cannot be opened for reading or is a directory.
// `named` says whether the input names the file (else it is the default).
void requireReadableMeshFile(const char* path, bool named);

// Refuses a mesh format that no reader reads.
[[noreturn]] void refuseMeshFormat(io::file_type type);

// Refuses a file in which the reader's counting pass found no complete mesh.
[[noreturn]] void refuseEmptyMesh(const io::MeshReader& reader, io::file_type type, const char* path);

}  // namespace controller
