#include "thermal_analysis/SurfaceReferences.h"

#include "core/BoundaryFace.h"
#include "core/Mesh.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_network {

ThermalSurfaceFace surfaceFaceOf(const fem::BoundaryFace& f, const std::string& key) {
  ThermalSurfaceFace face;
  face.key = key;
  face.nodeIds = f.node_ids;
  face.ownerElementId = f.parent_element_id;
  face.ownerLocalFace = f.local_face_id;
  face.ownerRegionId = f.material_id;
  face.ownerPropertyId = f.material_id;
  face.isExternal = true;
  face.isInterface = false;
  face.area = f.area;
  face.centroidX = f.centroid[0];
  face.centroidY = f.centroid[1];
  face.centroidZ = f.centroid[2];
  face.normalX = f.normal[0];
  face.normalY = f.normal[1];
  face.normalZ = f.normal[2];
  return face;
}

std::vector<ThermalSurfaceFace> boundaryGroupFaces(fem::Mesh* mesh, int boundaryGroupId) {
  std::vector<ThermalSurfaceFace> faces;
  if (mesh == nullptr) return faces;
  const ElementMap elements = volumeElementsById(mesh);
  for (const fem::BoundaryFace& f : fem::boundaryFacesOf(mesh))
    if (f.boundary_group_id == boundaryGroupId) faces.push_back(surfaceFaceOf(f, boundaryFaceKey(f, elements)));
  return faces;
}

bool resolveThermalSurfaceGroupFaces(fem::Mesh* mesh, const std::string& reference,
                                     const std::map<std::string, int>& namedSurfaces,
                                     const std::map<std::string, ThermalSurfaceGroup>& autoGroups,
                                     std::vector<ThermalSurfaceFace>& faces) {
  faces.clear();
  const auto automatic = autoGroups.find(reference);
  if (automatic != autoGroups.end()) {
    faces = automatic->second.faces;
    return true;
  }
  int id = 0;
  const auto named = namedSurfaces.find(reference);
  if (named != namedSurfaces.end())
    id = named->second;
  else if (!parseWholeInt(reference, id))
    return false;
  faces = boundaryGroupFaces(mesh, id);
  return true;
}

}  // namespace thermal_network
