#include "thermal_network/ThermalBoundaryHeatFlux.h"

#include <cstdio>
#include <map>

#include "core/Logs.h"
#include "core/Mesh.h"
#include "thermal_network/BoundaryResultDetail.h"

namespace post {

namespace {

bool closeCleanly(FILE* f) {
  const bool failed = std::ferror(f) != 0;
  return std::fclose(f) == 0 && !failed;
}

}  // namespace

bool writeThermalBoundaryHeatFluxCsv(const char* facePath, const char* groupPath, fem::Mesh* mesh,
                                     const std::vector<double>& solution) {
  if (facePath == nullptr || groupPath == nullptr || mesh == nullptr || !mesh->elementSet) return false;
  const std::vector<fem::BoundaryFace>& faces = fem::boundaryFacesOf(mesh);
  if (faces.empty()) return false;
  const boundary_result_detail::ElementMap elements = boundary_result_detail::mapVolumeElementsById(mesh);

  FILE* f = std::fopen(facePath, "w");
  if (f == nullptr) return false;
  std::fputs(
      "face_id,boundary_group_id,parent_element_id,area,nx,ny,nz,qx,qy,qz,normal_heat_flux,total_heat_out\n",
      f);
  struct GroupTotal {
    double heat = 0.0;
    double area = 0.0;
  };
  std::map<int, GroupTotal> groups;
  int written = 0;
  for (const fem::BoundaryFace& face : faces) {
    const auto parent = elements.find(face.parent_element_id);
    if (parent == elements.end()) continue;
    double q[3];
    if (!boundary_result_detail::computeElementConductiveFlux(parent->second, solution, q)) continue;
    const double normalFlux = face.normal[0] * q[0] + face.normal[1] * q[1] + face.normal[2] * q[2];
    const double heat = normalFlux * face.area;
    std::fprintf(f, "%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", face.face_id,
                 face.boundary_group_id, face.parent_element_id, face.area, face.normal[0], face.normal[1],
                 face.normal[2], q[0], q[1], q[2], normalFlux, heat);
    GroupTotal& g = groups[face.boundary_group_id];
    g.heat += heat;
    g.area += face.area;
    ++written;
  }
  if (!closeCleanly(f)) return false;

  f = std::fopen(groupPath, "w");
  if (f == nullptr) return false;
  std::fputs("boundary_group_id,total_area,total_heat_out\n", f);
  for (const auto& [id, g] : groups) std::fprintf(f, "%d,%.15e,%.15e\n", id, g.area, g.heat);
  if (!closeCleanly(f)) return false;
  utility::Checker::printCheck("Thermal boundary heat flux written: %s (%d faces), %s (%d groups)\n",
                               facePath, written, groupPath, static_cast<int>(groups.size()));
  return true;
}

}  // namespace post
