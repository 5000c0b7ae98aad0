#pragma once
// Which thermal conductivity every imported bulk-data property gets: the
// JSON materials ("json") or the deck's MAT4 cards ("bdf_mat4_isotropic"),
// applied to the import results held in the run configuration record.
#include <string>

#include "core/config/VolumeHeatAndBdfInput.h"

namespace fem {
class Mesh;
}

namespace controller {

std::string lowerAscii(std::string text);

// The conductivity of JSON volume material id: the first table entry with
// that id whose h-coefficient is a constant. False when there is none.
bool jsonThermalConductivity(int materialId, double& k);

// JSON source: records each property's conductivity and source; the
// elements keep the materials the importer gave them.
void applyJsonMaterialSource(config::BDF_IMPORT_INPUT& bdf);

// MAT4 source: replaces the volume material table by one built from the
// MAT4 conductivities (with the JSON fallback when asked) and rebinds the
// mesh's elements to it. False with the error text when it cannot; the
// elements are then still bound to live entries or unbound, never to the
// table that was replaced.
bool applyMat4MaterialSource(fem::Mesh* mesh, config::BDF_IMPORT_INPUT& bdf, std::string& error);

// Selects the source from the record's (lower-cased) "material_source" and
// applies it; logs and throws the mesh error code on failure.
void applyBdfMaterialSource(fem::Mesh* mesh, config::BDF_IMPORT_INPUT& bdf);

}  // namespace controller
