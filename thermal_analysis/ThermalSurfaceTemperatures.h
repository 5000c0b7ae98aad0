#pragma once
// The temperatures on each surface group after the solve: area-weighted
// mean of the face means, the ranges of face means and node temperatures,
// the sections and properties owning its faces, and which features use it.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct ThermalSurfaceTemperatureSummaryRow {
  std::string surface_group_name;
  int face_count = 0;
  double total_area = 0.0, area_weighted_average_temperature = 0.0;
  double min_face_average_temperature = 0.0, max_face_average_temperature = 0.0;
  double min_node_temperature = 0.0, max_node_temperature = 0.0;
  std::string bulk_sections, property_ids;
  int used_by_femh = 0, used_by_gap_coupling = 0, used_by_dirichlet = 0, used_by_robin = 0, used_by_flux = 0;
};

bool computeThermalSurfaceTemperatureSummaries(
    fem::Mesh* mesh, const config::NetworkModel& model, const std::vector<config::GapPairingDiagnosticSpec>& pairings,
    const std::vector<config::GapThermalCouplingSpec>& couplings, const std::map<std::string, int>& namedSurfaces,
    const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups, const std::vector<double>& solution,
    std::vector<ThermalSurfaceTemperatureSummaryRow>& rows, std::string& error);

bool writeThermalSurfaceTemperatureSummaryCsv(const char* path,
                                              const std::vector<ThermalSurfaceTemperatureSummaryRow>& rows);

}  // namespace thermal_analysis
