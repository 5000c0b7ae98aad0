#pragma once
// A surface reference's faces as a list of its own, and the face-by-face
// report of every surface group.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_network/ThermalFaceSets.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

// A copy of the faces surfaceReferenceFaces finds for the text (an
// automatic group, a named surface or a numeric boundary group id). False
// only when the text is none of them; an id that no boundary face carries
// gives an empty list.
bool resolveThermalSurfaceGroupFaces(fem::Mesh* mesh, const std::string& reference,
                                     const std::map<std::string, int>& namedSurfaces,
                                     const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                     std::vector<config::ThermalSurfaceFace>& faces);

struct ThermalSurfaceFaceDiagnostic {
  std::string surface_group_name;
  int face_index = 0;
  int bulk_section_id = -1;
  std::string bulk_section_name;
  int property_id = 0;
  int region_id = 0;
  int element_id = 0;
  double centroid_x = 0.0, centroid_y = 0.0, centroid_z = 0.0;
  double r = 0.0, theta = 0.0, area = 0.0;
  double normal_x = 0.0, normal_y = 0.0, normal_z = 0.0;
  double normal_radial = 0.0, normal_tangential = 0.0, normal_axial = 0.0;
  double abs_normal_radial = 0.0, abs_normal_axial = 0.0;
  std::string face_class;
};

// One row per face of every named surface and automatic group, names in
// byte order.
bool computeThermalSurfaceFaceDiagnostics(fem::Mesh* mesh, const std::map<std::string, int>& namedSurfaces,
                                          const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                          std::vector<ThermalSurfaceFaceDiagnostic>& rows, std::string& error);

// "thermal_surface_faces.csv".
bool writeThermalSurfaceFacesCsv(const char* path, const std::vector<ThermalSurfaceFaceDiagnostic>& rows);

}  // namespace thermal_analysis
