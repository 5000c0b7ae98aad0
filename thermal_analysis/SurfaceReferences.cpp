/*
 * Turns surface group names into face lists and lays out one CSV row of geometry per face. Both
 * the lookup of one reference and the report over all groups go through surfaceReferenceFaces,
 * whose shared list is null when a name does not resolve. The report is computed first and written
 * by a separate call, with the row vector as the only link between them. Bulk section names come
 * from the global conditions, so these must be filled before the rows are computed.
 */
#include "thermal_analysis/SurfaceReferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/config/Conditions.h"
#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "core/io/RunFailure.h"
#include "thermal_analysis/ReportLine.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_analysis {

bool resolveThermalSurfaceGroupFaces(fem::Mesh* mesh, const std::string& reference,
                                     const std::map<std::string, int>& namedSurfaces,
                                     const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                     std::vector<config::ThermalSurfaceFace>& faces) {
  // Cleared before the lookup, so a reference that does not resolve leaves an empty list and not
  // the caller's earlier faces.
  faces.clear();
  const thermal_network::SharedFaces found =
      thermal_network::surfaceReferenceFaces(mesh, reference, namedSurfaces, autoGroups);
  if (found == nullptr) return false;
  faces = *found;
  return true;
}

// Stops at the first name that does not resolve. The rows of the names before it are then still in
// the vector, so the return value must be checked before they are used.
bool computeThermalSurfaceFaceDiagnostics(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                          const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                          std::vector<ThermalSurfaceFaceDiagnostic>& rows, std::string& error) {
  rows.clear();
  error.clear();
  // A name present in both maps is reported once.
  std::set<std::string> names;
  for (const auto& entry : namedSurfaces) names.insert(entry.first);
  for (const auto& entry : autoGroups) names.insert(entry.first);
  const std::map<int, std::string>& sections = conditions.bdf_import_input.bulk_sections;
  for (const std::string& name : names) {
    const thermal_network::SharedFaces faces =
        thermal_network::surfaceReferenceFaces(mesh, name, namedSurfaces, autoGroups);
    if (faces == nullptr) {
      error = "surface face diagnostics could not resolve surface group '" + name + "'.";
      return false;
    }
    for (std::size_t i = 0; i < faces->size(); ++i) {
      const config::ThermalSurfaceFace& f = (*faces)[i];
      ThermalSurfaceFaceDiagnostic row;
      row.surface_group_name = name;
      // The index is the position in this group's list and starts again at 0 for the next group; a
      // face that belongs to two groups gets a row in each.
      row.face_index = static_cast<int>(i);
      row.bulk_section_id = f.ownerBulkSectionId;
      const auto section = sections.find(f.ownerBulkSectionId);
      if (section != sections.end()) row.bulk_section_name = section->second;
      row.property_id = f.ownerPropertyId;
      row.region_id = f.ownerRegionId;
      row.element_id = f.ownerElementId;
      row.centroid_x = f.centroidX;
      row.centroid_y = f.centroidY;
      row.centroid_z = f.centroidZ;
      row.r = std::sqrt(f.centroidX * f.centroidX + f.centroidY * f.centroidY);
      // Radians from -pi to pi. A centroid on the z axis gives atan2(0, 0) = 0, so its radial
      // direction is taken as +x.
      row.theta = std::atan2(f.centroidY, f.centroidX);
      row.area = f.area;
      row.normal_x = f.normalX;
      row.normal_y = f.normalY;
      row.normal_z = f.normalZ;
      // Rotates the normal into the radial and tangential directions at the centroid. Centroid (0,
      // 2) with normal (0, 1) has theta = pi/2, so c is about 0 and s is 1: the radial part is 1
      // and the tangential part about 0.
      const double c = std::cos(row.theta), s = std::sin(row.theta);
      row.normal_radial = c * f.normalX + s * f.normalY;
      row.normal_tangential = c * f.normalY - s * f.normalX;
      row.normal_axial = f.normalZ;
      row.abs_normal_radial = std::fabs(row.normal_radial);
      row.abs_normal_axial = std::fabs(f.normalZ);
      row.face_class = thermal_network::classifyThermalSurfaceFace(f);
      rows.push_back(std::move(row));
    }
  }
  return true;
}

bool writeThermalSurfaceFacesCsv(const char* path, const std::vector<ThermalSurfaceFaceDiagnostic>& rows) {
  if (path == nullptr) return false;
  std::FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "surface_group_name,face_index,bulk_section_id,bulk_section_name,property_id,region_id,element_id,"
      "centroid_x,centroid_y,centroid_z,r,theta,area,normal_x,normal_y,normal_z,normal_radial,"
      "normal_tangential,normal_axial,abs_normal_radial,abs_normal_axial,face_class\n",
      f);
  int error = 0;
  {
    // The writer lives in its own block so that it is gone before the file is closed; its error is
    // carried out in the variable declared above.
    io::BlockWriter out(f);
    for (const ThermalSurfaceFaceDiagnostic& r : rows)
      putReportLine(out, io::csvCell(r.surface_group_name), r.face_index, r.bulk_section_id,
                    io::csvCell(r.bulk_section_name), r.property_id, r.region_id, r.element_id, r.centroid_x,
                    r.centroid_y, r.centroid_z, r.r, r.theta, r.area, r.normal_x, r.normal_y, r.normal_z,
                    r.normal_radial, r.normal_tangential, r.normal_axial, r.abs_normal_radial, r.abs_normal_axial,
                    r.face_class);
    error = out.flush() ? 0 : out.error();
  }
  // A write or close error is handed to requireWritten and does not show in the return value:
  // false here means a null path or a file that did not open.
  utility::requireWritten(io::closeWritten(f, path, error), path);
  return true;
}

}  // namespace thermal_analysis
