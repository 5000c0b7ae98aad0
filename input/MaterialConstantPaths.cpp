/*
 * Holds the run's material-to-path table and default material id in function-local statics, which
 * one setter replaces together and two lookups read.
 */
#include "input/MaterialConstantPaths.h"

#include <utility>

namespace io {

namespace {

std::map<int, std::string>& paths() {
  static std::map<int, std::string> byMaterial;
  return byMaterial;
}

int& defaultMaterial() {
  static int id = 0;
  return id;
}

}  // namespace

void setMaterialConstantPaths(std::map<int, std::string> given, int defaultId) {
  paths() = std::move(given);
  defaultMaterial() = defaultId;
}

bool isDefaultMaterial(int materialId) { return materialId != 0 && materialId == defaultMaterial(); }

// The reference into the table lasts only until the next setMaterialConstantPaths call.
const std::string& materialConstantPath(int materialId) {
  static const std::string none;
  const auto found = paths().find(materialId);
  return found != paths().end() ? found->second : none;
}

}  // namespace io
