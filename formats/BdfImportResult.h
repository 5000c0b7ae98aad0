#pragma once
// Everything one bulk-data thermal import produced: the mesh, the per-element
// ids and volume heat, the property and material cards, per-section counters
// and the census of card names.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"
#include "core/mesh/Mesh.h"

namespace io {

struct BdfImportResult {
  // True only after a complete import.
  bool ok = false;
  // The one error text of a failed import.
  std::string error_message;
  // The line where the refused card begins; 0 when the refusal concerns the
  // whole deck or its text names the place itself.
  int error_line = 0;
  std::vector<std::string> warnings;
  // Null unless the import succeeded; the caller takes it over.
  std::unique_ptr<fem::Mesh> mesh;
  BdfImportSummary import_summary;
  std::set<int> imported_property_ids;
  // Keyed by element id.
  std::map<int, int> element_property_ids;
  std::map<int, int> element_region_ids;
  std::map<int, int> element_material_ids;
  std::map<int, int> element_bulk_section_ids;
  // Section index to name, and the section counters.
  std::map<int, std::string> bulk_section_names;
  std::map<int, BdfBulkSectionImportSummary> bulk_section_summaries;
  std::map<int, BdfElementMetadata> element_metadata;
  // Element id to QVOL value, for imported elements that have one.
  std::map<int, double> element_qvol;
  // PSOLID cards by property id; material cards by material id, in reading order.
  std::map<int, BdfPropertyCard> property_cards;
  std::map<int, std::vector<BdfMaterialCard>> material_cards;
  // By card name.
  std::map<std::string, BdfCardSummary> card_summaries;
  // By property id; left empty here, filled by the caller's material application.
  std::map<int, double> analysis_thermal_conductivity;
  std::map<int, std::string> analysis_material_source;
};

}  // namespace io
