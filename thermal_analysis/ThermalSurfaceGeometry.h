#pragma once
// Where each surface group lies about the machine axis (z): its radii,
// axial positions and mean normal, so a user can see that a named surface
// sits where it was meant to.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalSurfaceGeometrySummary {
  std::string surface_group_name;
  int face_count = 0;
  double total_area = 0.0;
  double min_r = 0.0, max_r = 0.0, avg_r = 0.0;
  double min_z = 0.0, max_z = 0.0, avg_z = 0.0;
  double avg_normal_x = 0.0, avg_normal_y = 0.0, avg_normal_z = 0.0;
};

bool computeThermalSurfaceGeometrySummaries(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                            const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                            std::vector<ThermalSurfaceGeometrySummary>& rows, std::string& error);

bool writeThermalSurfaceGeometrySummaryCsv(const char* path, const std::vector<ThermalSurfaceGeometrySummary>& rows);

}  // namespace thermal_analysis
