#pragma once
// Loading a mesh through the bulk-data thermal importer: the import, the
// material source and the copy of the import results into the run
// configuration record.
#include <memory>

#include "core/mesh/Mesh.h"

namespace controller {

// Imports path with the "bdf_import" options of the record and hands the
// mesh to target before the material source is applied, so the mesh is kept
// when that fails. Logs and throws the mesh error code on failure.
void importBdfThermalMesh(const char* path, std::unique_ptr<fem::Mesh>& target);

}  // namespace controller
