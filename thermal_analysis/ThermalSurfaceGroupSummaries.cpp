/*
 * Condenses the faces of each surface group into one row of counts, areas, regions, mean normal
 * and port use, and writes the rows as CSV. The port names are gathered once from the network
 * model, and a group counts as used when its name is among them. Named surfaces take their faces
 * from the mesh and are labelled as manual; automatic groups bring their own faces and type. Both
 * pass through the same summarise step, named surfaces first.
 */
#include "thermal_analysis/ThermalSurfaceGroupSummaries.h"

#include <cfloat>
#include <cstdio>
#include <set>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "thermal_analysis/SurfaceReportSupport.h"
#include "thermal_analysis/ThermalComponents.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_analysis {

namespace {

// One pass over the faces gathers everything; sets do the work wherever a node, region or face may
// turn up more than once.
ThermalSurfaceGroupSummary summarise(const std::string& name, const std::string& sourceType,
                                     const std::vector<config::ThermalSurfaceFace>& faces, bool usedByPort) {
  ThermalSurfaceGroupSummary row;
  row.surface_group_name = name;
  row.source_type = sourceType;
  row.face_count = static_cast<int>(faces.size());
  row.used_by_femh = usedByPort ? 1 : 0;
  // The minimum starts at DBL_MAX so that the first face replaces it; an empty group has no such
  // face and must start at 0.
  row.min_face_area = faces.empty() ? 0.0 : DBL_MAX;
  // A group is external only if all its faces are, but an interface as soon as one face is.
  // Starting from !faces.empty() keeps an empty group from passing as external.
  bool external = !faces.empty(), interface = false;
  double sx = 0.0, sy = 0.0, sz = 0.0;
  std::set<config::FaceKey> keys;
  std::set<int> nodes, owners, neighbours;
  for (const config::ThermalSurfaceFace& f : faces) {
    const double a = f.area;
    row.total_area += a;
    sx += a * f.normalX;
    sy += a * f.normalY;
    sz += a * f.normalZ;
    if (a < row.min_face_area) row.min_face_area = a;
    if (row.max_face_area < a) row.max_face_area = a;
    // The insert fails for a key already seen, so a face listed three times counts as 2
    // duplicates. Repeated faces still add to face_count, total_area and the mean normal.
    if (!keys.insert(f.key).second) ++row.duplicate_face_count;
    // Nodes shared by neighbouring faces count once: two four-node faces with a common edge give 6
    // nodes, not 8.
    nodes.insert(f.nodeIds.begin(), f.nodeIds.end());
    owners.insert(f.ownerRegionId);
    // Region 0 stands for no neighbour and stays out of the list, so a group with nothing on its
    // far side has no neighbour ids.
    if (f.neighbourRegionId != 0) neighbours.insert(f.neighbourRegionId);
    external = external && f.isExternal;
    interface = interface || f.isInterface;
  }
  // With no area there is nothing to divide by, and the sums go out undivided.
  if (row.total_area > 0.0) {
    sx /= row.total_area;
    sy /= row.total_area;
    sz /= row.total_area;
  }
  row.average_normal_x = sx;
  row.average_normal_y = sy;
  row.average_normal_z = sz;
  row.node_count = static_cast<int>(nodes.size());
  // The set hands its ids over in ascending order without repeats, so the text does not depend on
  // the order of the faces.
  row.owner_region_ids = joinIntSetForCsv(owners);
  row.neighbor_region_ids = joinIntSetForCsv(neighbours);
  row.is_external = external ? 1 : 0;
  row.is_interface = interface ? 1 : 0;
  return row;
}

}  // namespace

bool computeThermalSurfaceGroupSummaries(fem::Mesh* mesh, const config::NetworkModel& model,
                                         const std::map<std::string, int>& namedSurfaces,
                                         const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                         std::vector<ThermalSurfaceGroupSummary>& rows, std::string& error) {
  rows.clear();
  const std::set<std::string> ports = femhSurfaceTexts(model);
  if (!usableThermalMesh(mesh, error)) return false;
  // The port test compares whole names, so a port must refer to the group by exactly this text to
  // set used_by_femh.
  for (const auto& [name, id] : namedSurfaces)
    rows.push_back(
        summarise(name, "manual_surface_group", *thermal_network::boundaryGroupFaces(mesh, id), ports.count(name) > 0));
  for (const auto& [name, group] : autoGroups)
    rows.push_back(summarise(name, group.type, group.faces, ports.count(name) > 0));
  return true;
}

// Returns false for a null path or a file that does not open; otherwise the result is that of
// closing the file, so it is known only after the last row.
bool writeThermalSurfaceGroupsCsv(const char* path, const std::vector<ThermalSurfaceGroupSummary>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "surface_group_name,source_type,face_count,node_count,total_area,owner_region_ids,neighbor_region_ids,"
      "is_external,is_interface,average_normal_x,average_normal_y,average_normal_z,min_face_area,max_face_area,"
      "duplicate_face_count,used_by_femh\n",
      file);
  for (const ThermalSurfaceGroupSummary& r : rows)
    std::fprintf(file, "%s,%s,%d,%d,%.15e,%s,%s,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%d,%d\n",
                 io::csvCell(r.surface_group_name).c_str(), io::csvCell(r.source_type).c_str(), r.face_count, r.node_count,
                 r.total_area, io::csvCell(r.owner_region_ids).c_str(), io::csvCell(r.neighbor_region_ids).c_str(),
                 r.is_external, r.is_interface, r.average_normal_x, r.average_normal_y, r.average_normal_z,
                 r.min_face_area, r.max_face_area, r.duplicate_face_count, r.used_by_femh);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
