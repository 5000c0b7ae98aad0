/*
 * Runs the bulk-data importer on one deck and turns its result into the run's mesh and
 * configuration record. The options are taken from the record first, since storing the results
 * later overwrites some of the same fields, such as bulk_sections. The mesh then goes to the
 * caller and the results into the record, and only after that is the material source applied,
 * because that step reads the stored results.
 */
#include "control/BdfImportStep.h"

#include "control/BdfMaterialSource.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "formats/BdfThermalMeshImporter.h"

namespace controller {

namespace {

// Takes the record by non-const reference because the two material texts are lower-cased in the
// record as well as in the options, so both hold the same spelling.
io::BdfImportOptions importOptions(config::BDF_IMPORT_INPUT& bdf) {
  io::BdfImportOptions options;
  options.property_to_material = bdf.property_to_material;
  options.property_to_region = bdf.property_to_region;
  options.bulk_sections = bdf.bulk_sections;
  options.exclude_property_ids.insert(bdf.exclude_property_ids.begin(), bdf.exclude_property_ids.end());
  options.qvol_enabled = bdf.qvol_enabled != 0;
  bdf.material_source = lowerAscii(bdf.material_source);
  bdf.bdf_material_fallback = lowerAscii(bdf.bdf_material_fallback);
  options.material_source = bdf.material_source;
  options.bdf_material_fallback = bdf.bdf_material_fallback;
  return options;
}

// The import results the later steps and reports read from the record.
void storeImportResult(io::BdfImportResult& result, config::BDF_IMPORT_INPUT& bdf) {
  bdf.import_summary = result.import_summary;
  bdf.imported_property_ids = result.imported_property_ids;
  bdf.element_property_ids = result.element_property_ids;
  bdf.element_region_ids = result.element_region_ids;
  bdf.element_material_ids = result.element_material_ids;
  bdf.element_bulk_section_ids = result.element_bulk_section_ids;
  bdf.bulk_sections = result.bulk_section_names;
  bdf.bulk_section_summaries = result.bulk_section_summaries;
  bdf.element_metadata = result.element_metadata;
  // Both maps start as the deck's values. The JSON map and the two analysis maps are cleared, so
  // nothing an earlier import left there mixes with this one.
  bdf.element_bdf_qvol = result.element_qvol;
  bdf.element_qvol = result.element_qvol;
  bdf.element_json_qvol.clear();
  bdf.property_cards = result.property_cards;
  bdf.material_cards = result.material_cards;
  bdf.card_summaries = result.card_summaries;
  bdf.analysis_thermal_conductivity.clear();
  bdf.analysis_material_source.clear();
  bdf.warnings = result.warnings;
}

}  // namespace

void importBdfThermalMesh(const char* path, std::unique_ptr<fem::Mesh>& target) {
  config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  const io::BdfImportOptions options = importOptions(bdf);
  io::BdfImportResult result = io::BdfThermalMeshImporter().importFile(path, options);
  if (!result.ok) {
    const std::string place =
        result.error_line > 0 ? "the deck " + std::string(path) + ", line " + std::to_string(result.error_line) + ": "
                              : "";
    utility::refuse(utility::Error::MESH_ERROR, "BDF thermal import failed: " + place + result.error_message);
  }
  target = std::move(result.mesh);
  for (const std::string& warning : result.warnings) utility::warn("BDF thermal import: " + warning);
  storeImportResult(result, bdf);
  applyBdfMaterialSource(target.get(), bdf);
  const io::BdfImportSummary& summary = bdf.import_summary;
  utility::Checker::printCheck(
      "BDF thermal import completed: grids=%d, elements=%d, qvol_elements=%d, warnings=%d\n",
      summary.num_grids, summary.num_elements_total, summary.num_qvol_elements,
      static_cast<int>(bdf.warnings.size()));
}

}  // namespace controller
