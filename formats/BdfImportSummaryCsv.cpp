/*
 * Writes one CSV file made of four tables, separated by blank lines and each with its own header:
 * import counters, then totals by bulk section, by property and by the pair of both. The counters
 * are printed as the importer left them, while volume and heat are summed here in one pass over
 * the mesh's volume elements. That pass fills three maps before the grouped tables are printed,
 * and map order puts their rows in ascending id order.
 */
#include "formats/BdfImportSummaryCsv.h"

#include <cstdio>
#include <utility>

#include "core/io/WrittenFile.h"
#include "formats/BdfReportElement.h"

namespace io {

namespace {

// The counters sit in two arrays because the text row material_source stands between them and does
// not fit an int pair; array order is row order.
void writeMetrics(std::FILE* out, const BdfImportSummary& s) {
  const std::pair<const char*, int> before[] = {
      {"num_grids", s.num_grids},
      {"num_bulk_sections", s.num_bulk_sections},
      {"num_ctetra", s.num_ctetra},
      {"num_cpenta", s.num_cpenta},
      {"num_chexa", s.num_chexa},
      {"num_cpyram", s.num_cpyram},
      {"num_elements_total", s.num_elements_total},
      {"num_qvol_elements", s.num_qvol_elements},
      {"num_elements_without_qvol", s.num_elements_without_qvol},
      {"num_properties", s.num_properties},
      {"num_psolid", s.num_psolid},
      {"num_mat1", s.num_mat1},
      {"num_mat4", s.num_mat4},
      {"num_mat5", s.num_mat5},
      {"num_properties_with_psolid", s.num_properties_with_psolid},
      {"num_properties_without_psolid", s.num_properties_without_psolid},
      {"num_material_cards", s.num_material_cards},
      {"num_material_missing", s.num_material_missing},
  };
  const std::pair<const char*, int> after[] = {
      {"num_properties_using_json_material", s.num_properties_using_json_material},
      {"num_properties_using_bdf_mat4", s.num_properties_using_bdf_mat4},
      {"num_properties_missing_bdf_mat4", s.num_properties_missing_bdf_mat4},
      {"num_warnings", s.num_warnings},
  };
  std::fprintf(out, "metric,value\n");
  for (const auto& m : before) std::fprintf(out, "%s,%d\n", m.first, m.second);
  std::fprintf(out, "material_source,%s\n", s.material_source.c_str());
  for (const auto& m : after) std::fprintf(out, "%s,%d\n", m.first, m.second);
}

// Prints the eight columns that end both the property and the section-property header, so a change
// here must be made in both. The average is weighted by volume, and elements without QVOL count as
// 0: volumes 1 and 3 with QVOL 10 on the first only give heat 10, average 2.5, minimum 0 and
// maximum 10.
void writeTotals(std::FILE* out, const BdfReportTotals& a) {
  std::fprintf(out, "%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e\n", a.elements, a.qvol_elements,
               a.elements - a.qvol_elements, a.volume, a.heat, a.average(), a.minimum(),
               a.maximum());
}

}  // namespace

bool writeBdfImportSummaryCsv(const char* path, const fem::Mesh* mesh,
                              const BdfImportSummary& import_summary,
                              const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries,
                              const std::map<int, BdfElementMetadata>& element_metadata,
                              const std::map<int, int>& element_property_ids,
                              const std::map<int, double>& element_qvol) {
  // The null checks on path, mesh and element set happen in this call, so the loop below may
  // dereference them.
  std::FILE* out = openBdfMeshReport(path, mesh);
  if (out == nullptr) return false;

  writeMetrics(out, import_summary);
  std::fprintf(out,
               "\nbulk_section_id,bulk_section_name,num_grids,num_elements,num_ctetra,num_cpenta,"
               "num_chexa,num_cpyram,num_qvol_elements,num_elements_without_qvol,total_volume,total_heat\n");

  std::map<int, BdfReportTotals> bySection;
  std::map<int, BdfReportTotals> byProperty;
  std::map<std::pair<int, int>, BdfReportTotals> bySectionAndProperty;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const BdfReportElement e =
        bdfReportElement(element, element_metadata, element_property_ids, element_qvol);
    bySection[e.section].add(e);
    byProperty[e.property].add(e);
    bySectionAndProperty[{e.section, e.property}].add(e);
  }

  // The summaries decide the rows: a section without mesh elements still gets one, with volume and
  // heat 0.
  for (const auto& entry : bulk_section_summaries) {
    const BdfBulkSectionImportSummary& s = entry.second;
    const auto totals = bySection.find(entry.first);
    const double volume = totals != bySection.end() ? totals->second.volume : 0.0;
    const double heat = totals != bySection.end() ? totals->second.heat : 0.0;
    std::fprintf(out, "%d,%s,%d,%d,%d,%d,%d,%d,%d,%d,%.15e,%.15e\n", entry.first,
                 s.bulk_section_name.c_str(), s.num_grids, s.num_elements, s.num_ctetra,
                 s.num_cpenta, s.num_chexa, s.num_cpyram, s.num_qvol_elements,
                 s.num_elements_without_qvol, volume, heat);
  }

  std::fprintf(out,
               "\nproperty_id,num_elements,num_qvol_elements,num_elements_without_qvol,"
               "total_volume,total_heat,average_qvol,min_qvol,max_qvol\n");
  for (const auto& entry : byProperty) {
    std::fprintf(out, "%d,", entry.first);
    writeTotals(out, entry.second);
  }

  std::fprintf(out,
               "\nbulk_section_id,bulk_section_name,property_id,num_elements,num_qvol_elements,"
               "num_elements_without_qvol,total_volume,total_heat,average_qvol,min_qvol,"
               "max_qvol\n");
  // The pair key sorts by section first, then property. Rows come from the elements themselves, so
  // a section without a summary appears here under its fallback name, such as bulk_2.
  for (const auto& entry : bySectionAndProperty) {
    const int section = entry.first.first;
    std::fprintf(out, "%d,%s,%d,", section,
                 bdfReportSectionName(section, bulk_section_summaries).c_str(), entry.first.second);
    writeTotals(out, entry.second);
  }

  return io::closeWritten(out, path);
}

}  // namespace io
