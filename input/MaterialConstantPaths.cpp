#include "input/MaterialConstantPaths.h"

#include <utility>

namespace io {

namespace {

std::map<int, std::string>& paths() {
  static std::map<int, std::string> byMaterial;
  return byMaterial;
}

}  // namespace

void setMaterialConstantPaths(std::map<int, std::string> given) { paths() = std::move(given); }

const std::string& materialConstantPath(int materialId) {
  static const std::string none;
  const auto found = paths().find(materialId);
  return found != paths().end() ? found->second : none;
}

}  // namespace io
