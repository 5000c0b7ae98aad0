#pragma once
// "thermal_bdf_import_summary.csv": the import counters, then volume and
// volume-heat totals per bulk section, per property and per section and
// property, from the element volumes the mesh holds when it is written.
#include <map>

#include "core/config/BdfImportRecords.h"
#include "core/mesh/Mesh.h"

namespace io {

// False, writing nothing, when path or mesh is null, the mesh has no element
// set or the file cannot be opened.
bool writeBdfImportSummaryCsv(const char* path, const fem::Mesh* mesh,
                              const BdfImportSummary& import_summary,
                              const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
                              const std::map<int, BdfElementMetadata>& element_metadata,
                              const std::map<int, int>& element_property_ids,
                              const std::map<int, double>& element_qvol);

}  // namespace io
