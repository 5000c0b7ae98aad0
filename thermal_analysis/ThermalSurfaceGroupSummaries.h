#pragma once
// One row per surface group the run knows: where it comes from, its faces,
// nodes and area, the regions on its two sides, its mean normal and whether
// a film-coefficient port uses it.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalSurfaceGroupSummary {
  std::string surface_group_name, source_type;
  int face_count = 0, node_count = 0;
  double total_area = 0.0;
  std::string owner_region_ids, neighbor_region_ids;
  int is_external = 0, is_interface = 0;
  double average_normal_x = 0.0, average_normal_y = 0.0, average_normal_z = 0.0;
  double min_face_area = 0.0, max_face_area = 0.0;
  int duplicate_face_count = 0, used_by_femh = 0;
};

bool computeThermalSurfaceGroupSummaries(fem::Mesh* mesh, const config::NetworkModel& model,
                                         const std::map<std::string, int>& namedSurfaces,
                                         const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                         std::vector<ThermalSurfaceGroupSummary>& rows, std::string& error);

bool writeThermalSurfaceGroupsCsv(const char* path, const std::vector<ThermalSurfaceGroupSummary>& rows);

}  // namespace thermal_analysis
