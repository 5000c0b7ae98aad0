#pragma once
// A named group of mesh surface faces made by the automatic surface-group
// builder. Only what the run configuration record needs to hold it by value;
// the thermal-network layer gives the face its geometry.
#include <string>
#include <vector>

namespace thermal_network {

struct ThermalSurfaceFace {
  std::vector<int> node_ids;
};

struct ThermalSurfaceGroup {
  std::string name;
  std::string type;
  std::vector<ThermalSurfaceFace> faces;
};

}  // namespace thermal_network
