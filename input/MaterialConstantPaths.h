#pragma once
// Where the input document gave each material's constant of the run's
// analysis (its conductivity, or its permittivity): the key path of the
// member read, so that a value the run cannot use is named where it is
// written. Filled by the material reader, read by the model checks.
#include <map>
#include <string>

namespace io {

// Replaces the paths of the run: material id -> key path; defaultId is the
// material the run takes because the input accepts no entry (0: none).
void setMaterialConstantPaths(std::map<int, std::string> paths, int defaultId = 0);

// The key path of the material's constant; empty when no member gave it.
const std::string& materialConstantPath(int materialId);

// Whether the material is the default one, which no entry of the input gives.
bool isDefaultMaterial(int materialId);

}  // namespace io
