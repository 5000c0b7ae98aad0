#pragma once
// The connected components of the volume mesh (elements that share a node
// belong together), what each holds, whether anything fixes its
// temperature level, and the maps from elements and nodes to components.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalMeshConnectivityComponent {
  int component_id = 0;
  int num_elements = 0;
  int num_nodes = 0;
  std::string bulk_sections;
  std::string property_ids;
  double total_volume = 0.0;
  double total_qvol_heat = 0.0;
  int has_dirichlet = 0;
  int has_femh = 0;
  int has_robin = 0;
  int has_flux = 0;
};

struct ThermalComponentMapEntry {
  int component_id = -1;
  std::string bulk_sections;
};

struct ThermalComponentMaps {
  std::map<int, ThermalComponentMapEntry> elements;  // by element id
  std::map<int, ThermalComponentMapEntry> nodes;     // by node id
  std::map<int, ThermalMeshConnectivityComponent> components;
};

// Ascending ids joined by "|" (2|7|11).
std::string joinIntSetForCsv(const std::set<int>& ids);

// The component of every element and node. False only without a mesh.
bool buildThermalComponentMaps(fem::Mesh* mesh, ThermalComponentMaps& maps, std::string& error);

// Two nodes joined by a conductance outside the elements (an interface
// resistance or a gap coupling): heat passes between their components.
struct ThermalNodeLink {
  int firstNodeId, secondNodeId;
};

// The components in id order with their own anchor flags; a heated
// component that neither has an anchor nor reaches one through the links is
// warned about in the check log.
bool computeThermalMeshConnectivity(fem::Mesh* mesh, const config::NetworkModel& model,
                                    const std::map<std::string, int>& namedSurfaces,
                                    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                    std::vector<ThermalMeshConnectivityComponent>& components, std::string& error,
                                    const std::vector<ThermalNodeLink>& links = {});

// "thermal_mesh_connectivity.csv".
bool writeThermalMeshConnectivityCsv(const char* path,
                                     const std::vector<ThermalMeshConnectivityComponent>& components);

}  // namespace thermal_analysis
