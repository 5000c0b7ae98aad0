/*
 * Reduces the faces of each surface group to one row of radii, axial positions and mean normal,
 * then writes the rows as CSV. Named surfaces are looked up in the mesh by id, while automatic
 * groups already carry their faces; both go through the same summarise step. Named surfaces come
 * first, each set in name order, and a name present in both sets gets two rows.
 */
#include "thermal_analysis/ThermalSurfaceGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "thermal_analysis/SurfaceReportSupport.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_analysis {

namespace {

ThermalSurfaceGeometrySummary summarise(const std::string& name, const std::vector<config::ThermalSurfaceFace>& faces) {
  ThermalSurfaceGeometrySummary row;
  row.surface_group_name = name;
  row.face_count = static_cast<int>(faces.size());
  // An empty group leaves here with all zeros, before the DBL_MAX start values below could reach
  // the report.
  if (faces.empty()) return row;
  row.min_r = row.min_z = DBL_MAX;
  // A radius is never negative, so 0 will do as the starting maximum; z can lie below 0 and needs
  // -DBL_MAX.
  row.max_r = 0.0;
  row.max_z = -DBL_MAX;
  double ar = 0.0, az = 0.0, nx = 0.0, ny = 0.0, nz = 0.0;
  for (const config::ThermalSurfaceFace& f : faces) {
    // The radius is that of the face's centroid about the z axis, so x = 3, y = 4 gives 5. The
    // ranges therefore span centroids and not the outermost nodes.
    const double a = f.area, r = std::sqrt(f.centroidX * f.centroidX + f.centroidY * f.centroidY),
                 z = f.centroidZ;
    row.total_area += a;
    // Sums are weighted by area so that mesh refinement does not shift the mean: areas 1 and 3 at
    // radii 2 and 4 give 14 / 4 = 3.5.
    ar += a * r;
    az += a * z;
    nx += a * f.normalX;
    ny += a * f.normalY;
    nz += a * f.normalZ;
    if (r < row.min_r) row.min_r = r;
    if (r > row.max_r) row.max_r = r;
    if (z < row.min_z) row.min_z = z;
    if (z > row.max_z) row.max_z = z;
  }
  if (row.total_area > 0.0) {
    const double t = row.total_area;
    ar /= t;
    az /= t;
    // The mean normal is not scaled back to unit length. Equal faces looking in opposite
    // directions cancel to 0, so a short vector means a curved or closed surface.
    nx /= t;
    ny /= t;
    nz /= t;
  }
  row.avg_r = ar;
  row.avg_z = az;
  row.avg_normal_x = nx;
  row.avg_normal_y = ny;
  row.avg_normal_z = nz;
  return row;
}

}  // namespace

bool computeThermalSurfaceGeometrySummaries(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                            const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                            std::vector<ThermalSurfaceGeometrySummary>& rows, std::string& error) {
  // Cleared before the mesh check, so a refused mesh leaves no rows from an earlier call.
  rows.clear();
  if (!usableThermalMesh(mesh, error)) return false;
  for (const auto& [name, id] : namedSurfaces)
    rows.push_back(summarise(name, *thermal_network::boundaryGroupFaces(mesh, id)));
  for (const auto& [name, group] : autoGroups) rows.push_back(summarise(name, group.faces));
  return true;
}

bool writeThermalSurfaceGeometrySummaryCsv(const char* path, const std::vector<ThermalSurfaceGeometrySummary>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs("surface_group_name,face_count,total_area,min_r,max_r,avg_r,min_z,max_z,avg_z,avg_normal_x,"
             "avg_normal_y,avg_normal_z\n",
             file);
  for (const ThermalSurfaceGeometrySummary& r : rows)
    std::fprintf(file, "%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.surface_group_name).c_str(), r.face_count, r.total_area, r.min_r, r.max_r, r.avg_r,
                 r.min_z, r.max_z, r.avg_z, r.avg_normal_x, r.avg_normal_y, r.avg_normal_z);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
