#pragma once
// Where the input document gave each material's constant of the run's
// analysis (its conductivity, or its permittivity): the key path of the
// member read, so that a value the run cannot use is named where it is
// written. Filled by the material reader, read by the model checks.
#include <map>
#include <string>

namespace io {

// Replaces the paths of the run: material id -> key path.
void setMaterialConstantPaths(std::map<int, std::string> paths);

// The key path of the material's constant; empty when no member gave it.
const std::string& materialConstantPath(int materialId);

}  // namespace io
