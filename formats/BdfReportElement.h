#pragma once
// What the bulk-data import reports read of one volume element: its bulk
// section, property, QVOL value and volume.
#include <cfloat>
#include <cstdio>
#include <map>
#include <string>

#include "core/config/BdfImportRecords.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/VolumeElement.h"

namespace io {

struct BdfReportElement {
  int section = 0;
  int property = 0;
  bool has_qvol = false;
  double qvol = 0.0;  // 0 without QVOL
  double volume = 0.0;
};

// An element missing from element_property_ids counts under its material
// number (the property number as read), one without metadata in section 0.
inline BdfReportElement bdfReportElement(const fem::VolumeElement& element,
                                         const std::map<int, BdfElementMetadata>& element_metadata,
                                         const std::map<int, int>& element_property_ids,
                                         const std::map<int, double>& element_qvol) {
  BdfReportElement row;
  const auto property = element_property_ids.find(element.id);
  row.property = property != element_property_ids.end() ? property->second : element.materialNumber;
  const auto metadata = element_metadata.find(element.id);
  row.section = metadata != element_metadata.end() ? metadata->second.bulk_section_id : 0;
  const auto qvol = element_qvol.find(element.id);
  row.has_qvol = qvol != element_qvol.end();
  row.qvol = row.has_qvol ? qvol->second : 0.0;
  row.volume = element.volume;
  return row;
}

// Counts, volume and QVOL heat of a group of elements, with the QVOL range.
struct BdfReportTotals {
  int elements = 0;
  int qvol_elements = 0;
  double volume = 0.0;
  double heat = 0.0;
  double min_qvol = DBL_MAX;
  double max_qvol = -DBL_MAX;

  void add(const BdfReportElement& e) {
    ++elements;
    if (e.has_qvol) ++qvol_elements;
    volume += e.volume;
    heat += e.volume * e.qvol;
    if (e.qvol < min_qvol) min_qvol = e.qvol;
    if (e.qvol > max_qvol) max_qvol = e.qvol;
  }
  double average() const { return volume > 0.0 ? heat / volume : 0.0; }
  double minimum() const { return min_qvol == DBL_MAX ? 0.0 : min_qvol; }
  double maximum() const { return max_qvol == -DBL_MAX ? 0.0 : max_qvol; }
};

// A per-element report's file at path, opened for writing; null, creating
// nothing, when path or mesh is null or the mesh has no element set, and null
// when the file cannot be opened.
inline std::FILE* openBdfMeshReport(const char* path, const fem::Mesh* mesh) {
  if (path == nullptr || mesh == nullptr || !mesh->elementSet) return nullptr;
  return io::openWritten(path);
}

// The section's name from the section summaries, else "bulk_<index>".
inline std::string bdfReportSectionName(
    int section, const std::map<int, BdfBulkSectionImportSummary>& bulk_section_summaries) {
  const auto found = bulk_section_summaries.find(section);
  return found != bulk_section_summaries.end() ? found->second.bulk_section_name
                                               : "bulk_" + std::to_string(section);
}

}  // namespace io
