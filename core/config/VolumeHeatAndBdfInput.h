/*
 * Carries two independent records through a thermal run. THERMAL_VOLUME_HEAT_SOURCES_INPUT keeps
 * the requested heat sources beside their result rows and heat totals, and BDF_IMPORT_INPUT keeps
 * the import options beside maps of what was imported. Neither has methods or checks, so the code
 * that fills in results must keep the maps, rows and totals consistent with each other.
 */
#pragma once
// Volume heat requests with their results, and the options and results of
// the bulk-data thermal mesh import.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"

namespace config {

struct THERMAL_VOLUME_HEAT_SOURCE_PHASE {
  std::string name;
  std::vector<int> property_ids;
  double current_rms = 0.0;
  double phase_resistance = 0.0;
};

// Property ids can be given at two levels: for the whole source in target_property_ids, and
// separately for each phase together with its current and resistance.
struct THERMAL_VOLUME_HEAT_SOURCE {
  std::string name;
  std::string mode;
  std::string current_waveform;
  double frequency = 0.0;
  std::vector<int> target_property_ids;
  double total_heat = 0.0;
  // This factor and the length ratio and fill factor below start at 1.0, which is neutral in a
  // product. The result row starts the same three at 0.0, so they have to be filled in there
  // explicitly.
  double modeled_fraction = 1.0;
  double qvol = 0.0;
  std::vector<THERMAL_VOLUME_HEAT_SOURCE_PHASE> phases;
  int turns_per_slot = 0;
  int slots = 0;
  int poles = 0;
  double modeled_length_ratio = 1.0;
  double coil_fill_factor = 1.0;
  std::string distribution = "uniform_by_target_volume";
};

// One row of the heat-source report; field names are its column names.
struct THERMAL_VOLUME_HEAT_SOURCE_RESULT {
  std::string source_name;
  std::string mode;
  std::string phase_name;
  // Id lists are flat text in a result row, while the request holds them as integer vectors.
  std::string property_ids;
  std::string target_property_ids;
  std::string current_waveform;
  double frequency = 0.0;
  double current_rms = 0.0;
  double phase_resistance = 0.0;
  double phase_full_length_loss = 0.0;
  double input_total_heat = 0.0;
  double modeled_length_ratio = 0.0;
  double modeled_fraction = 0.0;
  double phase_modeled_loss = 0.0;
  double assigned_heat = 0.0;
  double input_qvol = 0.0;
  int target_element_count = 0;
  double target_volume = 0.0;
  double coil_fill_factor = 0.0;
  double conductor_equivalent_volume = 0.0;
  double assigned_qvol = 0.0;
  double conductor_based_qvol = 0.0;
  std::string distribution;
  double bdf_qvol_heat_for_target = 0.0;
  double json_volume_heat_for_target = 0.0;
  double total_heat_for_target = 0.0;
};

struct THERMAL_VOLUME_HEAT_SOURCES_INPUT {
  std::vector<THERMAL_VOLUME_HEAT_SOURCE> thermal_volume_heat_sources;
  std::vector<THERMAL_VOLUME_HEAT_SOURCE_RESULT> heat_source_results;
  double total_bdf_qvol_heat = 0.0;
  double total_json_volume_heat = 0.0;
  double total_volume_heat = 0.0;
};

struct BDF_IMPORT_INPUT {
  // Options.
  int enabled = 0;
  // Starts at 1 although the import itself starts off, so switching on the import alone leaves
  // this on as well.
  int qvol_enabled = 1;
  std::string material_source = "json";
  std::string bdf_material_fallback = "error";
  std::map<int, int> property_to_material;
  std::map<int, int> property_to_region;
  std::map<int, std::string> bulk_sections;
  std::vector<int> exclude_property_ids;
  // Import results, copied in by the preprocessing.
  std::map<int, int> element_property_ids;
  // In these maps a missing element is not the same as one mapped to 0. Look up with find(), since
  // operator[] would insert a 0 entry.
  std::map<int, int> element_region_ids;
  std::map<int, int> element_material_ids;
  std::map<int, int> element_bulk_section_ids;
  std::map<int, io::BdfElementMetadata> element_metadata;
  std::map<int, io::BdfBulkSectionImportSummary> bulk_section_summaries;
  // This map and the two below are stored separately, so changing one does not update the others.
  std::map<int, double> element_qvol;
  std::map<int, double> element_bdf_qvol;
  std::map<int, double> element_json_qvol;
  std::map<int, io::BdfPropertyCard> property_cards;
  // A vector per key can keep several cards under one id, whereas property_cards holds a single
  // card per key.
  std::map<int, std::vector<io::BdfMaterialCard>> material_cards;
  std::map<std::string, io::BdfCardSummary> card_summaries;
  std::map<int, double> analysis_thermal_conductivity;
  std::map<int, std::string> analysis_material_source;
  io::BdfImportSummary import_summary;
  std::set<int> imported_property_ids;
  std::vector<std::string> warnings;
};

}  // namespace config
