#pragma once
// A named group of mesh surface faces made by the automatic surface-group
// builder. Only what the run configuration record needs to hold groups by
// value; the thermal-network layer extends the face with its geometry.
#include <string>
#include <vector>

namespace thermal_network {

struct ThermalSurfaceFace {
  std::string key;           // ascending corner node ids joined by "-"
  std::vector<int> nodeIds;  // all face nodes
};

struct ThermalSurfaceGroup {
  std::string name;
  std::string type;
  std::vector<ThermalSurfaceFace> faces;
};

}  // namespace thermal_network
