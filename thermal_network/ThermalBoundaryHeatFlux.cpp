/*
 * Writes one CSV row per boundary face, then one per boundary group from totals gathered during
 * the face pass. The face heat is taken from the caller or computed here, coupling heat is added
 * to it by parent element and local face, and the same sum goes into the row and the group total,
 * so the two files agree. The face file is closed before the group file is opened, so a failure of
 * the second comes after the first is written.
 */
#include "thermal_network/ThermalBoundaryHeatFlux.h"

#include <cstdio>
#include <map>

#include "core/io/WrittenFile.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/io/NumberText.h"
#include "thermal_network/BoundaryFaceHeat.h"
#include "thermal_network/BoundaryResultDetail.h"

namespace thermal_network {

bool writeThermalBoundaryHeatFluxCsv(const char* facePath, const char* groupPath, fem::Mesh* mesh,
                                     const std::vector<double>& solution,
                                     const fem::PotentialSourceSet* sources,
                                     const PortBoundaryHeat& ports,
                                     const std::map<std::pair<int, int>, double>& couplingHeat,
                                     const boundary_result_detail::BoundaryFaceHeat* faceHeat,
                                     const boundary_result_detail::KnownGradient& knownGradient) {
  if (facePath == nullptr || groupPath == nullptr || mesh == nullptr || !mesh->elementSet) return false;
  // The handle is kept for the whole call because faces refers to what it points to.
  const auto held = fem::boundaryFacesOf(mesh);
  const std::vector<fem::BoundaryFace>& faces = *held;
  if (faces.empty()) return false;
  boundary_result_detail::BoundaryFaceHeat computed;
  // Heat given by the caller must belong to this same face list in the same order: parents and
  // total are read by the face's index.
  if (faceHeat == nullptr) {
    computed = boundary_result_detail::computeBoundaryFaceHeat(mesh, faces, solution, sources, ports);
    faceHeat = &computed;
  }
  const std::vector<const fem::VolumeElement*>& parents = faceHeat->parents;

  FILE* f = io::openWritten(facePath);
  if (f == nullptr) return false;
  struct GroupTotal {
    double heat = 0.0;
    double area = 0.0;
  };
  // An ordered map, so the group file lists its rows by rising group id.
  std::map<int, GroupTotal> groups;
  int written = 0;
  {
    io::BlockWriter out(f);
    out.put(std::string(
        "face_id,boundary_group_id,parent_element_id,area,nx,ny,nz,qx,qy,qz,normal_heat_flux,total_heat_out\n"));
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const fem::BoundaryFace& face = faces[i];
      // A face without a parent, or whose parent has no gradient, gets no row and adds nothing to
      // its group, so the face ids in the file can have gaps.
      if (parents[i] == nullptr) continue;
      double q[3];
      if (!boundary_result_detail::computeElementConductiveFlux(parents[i], solution, q, knownGradient)) continue;
      double heat = faceHeat->total(i);
      // With 3.0 from the solved system and -1.0 from a coupling, the face reports 2.0, and on an
      // area of 0.5 a normal flux of 4.0.
      const auto coupled = couplingHeat.find({face.parent_element_id, face.local_face_id});
      if (coupled != couplingHeat.end()) heat += coupled->second;
      // A face of zero area reports zero flux, but its heat still counts in the row and the group.
      const double normalFlux = face.area > 0.0 ? heat / face.area : 0.0;
      // "%d,%d,%d," then nine "%.15e" separated by commas
      for (int id : {face.face_id, face.boundary_group_id, face.parent_element_id}) {
        out.integer(id);
        out.put(',');
      }
      out.expLine({face.area, face.normal[0], face.normal[1], face.normal[2], q[0], q[1], q[2], normalFlux, heat},
                  15, ',');
      GroupTotal& g = groups[face.boundary_group_id];
      g.heat += heat;
      g.area += face.area;
      ++written;
    }
    // The writer's block must reach the file before it is closed; its error goes to closeWritten
    // so that one result covers both writing and closing.
    const int error = out.flush() ? 0 : out.error();
    if (!io::closeWritten(f, facePath, error)) return false;
  }

  f = io::openWritten(groupPath);
  if (f == nullptr) return false;
  std::fputs("boundary_group_id,total_area,total_heat_out\n", f);
  for (const auto& [id, g] : groups) std::fprintf(f, "%d,%.15e,%.15e\n", id, g.area, g.heat);
  if (!io::closeWritten(f, groupPath)) return false;
  // Reached only when both files were closed without error; the face count is that of the rows
  // written, not of all boundary faces.
  utility::Checker::printCheck("Thermal boundary heat flux written: %s (%d faces), %s (%d groups)\n",
                               facePath, written, groupPath, static_cast<int>(groups.size()));
  return true;
}

}  // namespace thermal_network
