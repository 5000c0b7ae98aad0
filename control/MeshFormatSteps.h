#pragma once
// The mesh readers and writers that preprocessing uses, one call each.
#include <memory>

#include "core/File.h"
#include "core/FileType.h"

namespace fem {
class Mesh;
}

namespace controller::mesh_formats {

// Reads the mesh file with the reader of its type (ORMEL, FEMAP or NASTRAN);
// null when the file gives no mesh or no reader of this build reads the type.
std::unique_ptr<fem::Mesh> loadMeshFile(io::File& meshFile, io::file_type type);
// Writes the whole mesh into the open file in the FEMAP or ORMEL format.
bool writeMeshFile(io::File& file, io::file_type type, fem::Mesh* mesh);
// "mesh.vtk": the bare mesh as a legacy VTK unstructured grid.
bool writeMeshVtk(const char* path, fem::Mesh* mesh, const char* title);

}  // namespace controller::mesh_formats
