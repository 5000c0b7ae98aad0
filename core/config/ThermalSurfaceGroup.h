#pragma once
// A named group of mesh surface faces made by the automatic surface-group
// builder, held by value in the run configuration record.
#include <string>
#include <vector>

namespace thermal_network {

// One distinct face of the volume mesh, seen from its first element (the
// owner) and, for a shared face, its second (the neighbour).
struct ThermalSurfaceFace {
  std::string key;           // ascending corner node ids joined by "-"
  std::vector<int> nodeIds;  // all face nodes in the owner's outward order
  int ownerElementId = 0;
  int ownerLocalFace = -1;
  int ownerRegionId = 0;
  int ownerPropertyId = 0;
  int ownerBulkSectionId = -1;
  int neighbourElementId = -1;
  int neighbourLocalFace = -1;
  int neighbourRegionId = 0;
  int neighbourPropertyId = 0;
  int neighbourBulkSectionId = -1;
  bool isExternal = true;
  bool isInterface = false;
  double area = 0.0;
  double centroidX = 0.0, centroidY = 0.0, centroidZ = 0.0;
  double normalX = 0.0, normalY = 0.0, normalZ = 0.0;  // out of the owner
};

struct ThermalSurfaceGroup {
  std::string name;
  std::string type;
  std::vector<ThermalSurfaceFace> faces;
};

}  // namespace thermal_network
