#pragma once
// How much of the external surface the film-coefficient ports of the
// network cover: the whole external surface, each port group, and what no
// port covers, with faces counted twice for ports.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalBoundaryCoverageRow {
  std::string category, name;
  int face_count = 0, node_count = 0;
  double total_area = 0.0;
  int duplicate_face_count = 0;
};

struct ThermalBoundaryCoverageReport {
  std::vector<ThermalBoundaryCoverageRow> rows;
};

bool computeThermalBoundaryCoverage(fem::Mesh* mesh, const config::NetworkModel& model,
                                    const std::map<std::string, int>& namedSurfaces,
                                    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                    ThermalBoundaryCoverageReport& report, std::string& error);

bool writeThermalBoundaryCoverageCsv(const char* path, const ThermalBoundaryCoverageReport& report);

}  // namespace thermal_analysis
