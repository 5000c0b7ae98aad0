#pragma once
// How much heat the volume sources put into the conduction model, per
// material and in total, and how much of it reached nodes with a temperature
// unknown (the right-hand side of the solved system).
#include <map>
#include <string>
#include <vector>

namespace fem {
class Mesh;
class PotentialSourceSet;
}  // namespace fem

namespace thermal_network {

struct ThermalFEMVolumeHeatEntry {
  std::string group_type;  // "total" or "material"
  int group_id = 0;
  std::string group_name;  // "all" or "material_<id>"
  int num_elements = 0;
  double total_volume = 0.0;
  double bdf_qvol_heat = 0.0;
  double json_volume_heat = 0.0;
  double total_qvol_heat = 0.0;
  double total_rhs_heat = 0.0;
  double average_qvol = 0.0;
};

struct ThermalFEMVolumeHeatReport {
  double total_volume = 0.0;
  double bdf_qvol_heat = 0.0;
  double json_volume_heat = 0.0;
  double total_qvol_heat = 0.0;
  double total_rhs_heat = 0.0;
  int num_elements = 0;
  std::vector<ThermalFEMVolumeHeatEntry> entries;  // total row first, then materials by id
};

// Clears the report first. False, with an error text, only for a missing
// mesh or element set. Rows are made when a source set is given or the
// bulk-data QVOL densities were applied; each element is counted once in
// its material's count and volume, whichever passes reach it.
bool computeThermalFEMVolumeHeat(fem::Mesh* mesh, const fem::PotentialSourceSet* sources,
                                 ThermalFEMVolumeHeatReport& report, std::string& error);

// The heat (W) of each heated volume element by element id: the applied
// densities times the element volume plus the volume sources of its
// material, as the report counts them (its total is their sum).
std::map<int, double> volumeHeatByElement(fem::Mesh* mesh, const fem::PotentialSourceSet* sources);

// "thermal_fem_volume_heat.csv". False for a null path or a file that cannot
// be written.
bool writeThermalFEMVolumeHeatCsv(const char* path, const ThermalFEMVolumeHeatReport& report);

}  // namespace thermal_network
