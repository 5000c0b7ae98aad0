#pragma once
// The film-coefficient ports of a network resolved on the conduction mesh:
// one FEMHSurfaceData per FEMH element, in element order.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_network/FEMHSurfaceData.h"

namespace fem {
class Mesh;
}

namespace thermal_network {

// False with one message at the first offending port, face or node; the
// ports completed before it stay in the list.
bool buildFEMHSurfaceDataFromMesh(fem::Mesh* mesh, const config::NetworkModel& model,
                                  const std::map<std::string, int>& namedGroups,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                  int femUnknownCount, std::vector<FEMHSurfaceData>& ports, std::string& error);

}  // namespace thermal_network
