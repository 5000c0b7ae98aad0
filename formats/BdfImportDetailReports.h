#pragma once
// The four detail reports of a bulk-data thermal import: totals per section,
// property and element type; one line per property with its cards and the
// material the analysis used; every material card as read; the census of
// card names.
#include <map>
#include <string>
#include <vector>

#include "core/config/BdfImportRecords.h"
#include "core/mesh/Mesh.h"

namespace io {

// "thermal_bdf_element_type_summary.csv". False, writing nothing, when path
// or mesh is null, the mesh has no element set or the file cannot be opened.
bool writeBdfElementTypeSummaryCsv(const char* path, const fem::Mesh* mesh,
                                   const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
                                   const std::map<int, BdfElementMetadata>& element_metadata,
                                   const std::map<int, int>& element_property_ids,
                                   const std::map<int, double>& element_qvol);

// "thermal_bdf_property_material_summary.csv"; the same failures.
bool writeBdfPropertyMaterialSummaryCsv(
    const char* path, const fem::Mesh* mesh,
    const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
    const std::map<int, BdfElementMetadata>& element_metadata,
    const std::map<int, int>& element_property_ids, const std::map<int, double>& element_qvol,
    const std::map<int, int>& property_to_material,
    const std::map<int, BdfPropertyCard>& property_cards,
    const std::map<int, std::vector<BdfMaterialCard>>& material_cards,
    const std::string& material_source,
    const std::map<int, double>& analysis_thermal_conductivity,
    const std::map<int, std::string>& analysis_material_source);

// "thermal_bdf_material_cards.csv". False when path is null or the file
// cannot be opened.
bool writeBdfMaterialCardsCsv(const char* path,
                              const std::map<int, std::vector<BdfMaterialCard>>& material_cards);

// "thermal_bdf_card_summary.csv"; the same failures.
bool writeBdfCardSummaryCsv(const char* path,
                            const std::map<std::string, BdfCardSummary>& card_summaries);

}  // namespace io
