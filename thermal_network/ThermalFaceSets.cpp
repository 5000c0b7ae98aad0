#include "thermal_network/ThermalFaceSets.h"

#include <memory>

#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_network {

namespace {

const std::vector<ThermalSurfaceFace> kNoFaces;

// What the mesh keeps for this file (Mesh::thermalFaceCache); each part is
// made when it is first asked for.
struct ThermalFaceCache {
  std::unique_ptr<const std::vector<ThermalSurfaceFace>> meshFaces;
  std::unique_ptr<const std::vector<ThermalSurfaceFace>> externalFaces;
  std::unique_ptr<const std::map<int, std::vector<ThermalSurfaceFace>>> boundaryGroups;
};

ThermalFaceCache& cacheOf(fem::Mesh& mesh) {
  if (!mesh.thermalFaceCache) mesh.thermalFaceCache = std::make_shared<ThermalFaceCache>();
  return *static_cast<ThermalFaceCache*>(mesh.thermalFaceCache.get());
}

// A boundary face as a surface face: external, its group's material as
// region and property.
ThermalSurfaceFace surfaceFaceOf(const fem::BoundaryFace& b, const ElementMap& elements) {
  ThermalSurfaceFace face;
  face.key = boundaryFaceKey(b, elements);
  face.nodeIds = b.node_ids;
  face.ownerElementId = b.parent_element_id;
  face.ownerLocalFace = b.local_face_id;
  face.ownerRegionId = face.ownerPropertyId = b.material_id;
  face.isExternal = true;
  face.isInterface = false;
  face.area = b.area;
  face.centroidX = b.centroid[0];
  face.centroidY = b.centroid[1];
  face.centroidZ = b.centroid[2];
  face.normalX = b.normal[0];
  face.normalY = b.normal[1];
  face.normalZ = b.normal[2];
  return face;
}

std::map<int, std::vector<ThermalSurfaceFace>> facesByBoundaryGroup(fem::Mesh* mesh) {
  std::map<int, std::vector<ThermalSurfaceFace>> groups;
  const std::vector<fem::BoundaryFace>& faces = fem::boundaryFacesOf(mesh);
  if (faces.empty()) return groups;
  const ElementMap elements = volumeElementsById(mesh);
  for (const fem::BoundaryFace& b : faces) groups[b.boundary_group_id].push_back(surfaceFaceOf(b, elements));
  return groups;
}

}  // namespace

const std::vector<ThermalSurfaceFace>& thermalMeshFacesOf(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    extractThermalMeshFaces(mesh, error);  // its message for the missing mesh
    return kNoFaces;
  }
  ThermalFaceCache& cache = cacheOf(*mesh);
  if (!cache.meshFaces)
    cache.meshFaces = std::make_unique<const std::vector<ThermalSurfaceFace>>(extractThermalMeshFaces(mesh, error));
  return *cache.meshFaces;
}

const std::vector<ThermalSurfaceFace>& thermalExternalFacesOf(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    extractThermalExternalFaces(mesh, error);  // its message for the missing mesh
    return kNoFaces;
  }
  ThermalFaceCache& cache = cacheOf(*mesh);
  if (!cache.externalFaces) {
    if (cache.meshFaces) {  // already extracted whole: its external faces
      std::vector<ThermalSurfaceFace> external;
      for (const ThermalSurfaceFace& face : *cache.meshFaces)
        if (face.isExternal) external.push_back(face);
      cache.externalFaces = std::make_unique<const std::vector<ThermalSurfaceFace>>(std::move(external));
    } else {
      cache.externalFaces =
          std::make_unique<const std::vector<ThermalSurfaceFace>>(extractThermalExternalFaces(mesh, error));
    }
  }
  return *cache.externalFaces;
}

const std::vector<ThermalSurfaceFace>& boundaryGroupFaces(fem::Mesh* mesh, int boundaryGroupId) {
  if (mesh == nullptr) return kNoFaces;
  ThermalFaceCache& cache = cacheOf(*mesh);
  if (!cache.boundaryGroups)
    cache.boundaryGroups =
        std::make_unique<const std::map<int, std::vector<ThermalSurfaceFace>>>(facesByBoundaryGroup(mesh));
  const auto group = cache.boundaryGroups->find(boundaryGroupId);
  return group != cache.boundaryGroups->end() ? group->second : kNoFaces;
}

const std::vector<ThermalSurfaceFace>* surfaceReferenceFaces(
    fem::Mesh* mesh, const std::string& reference, const std::map<std::string, int>& namedSurfaces,
    const std::map<std::string, ThermalSurfaceGroup>& autoGroups) {
  const auto automatic = autoGroups.find(reference);
  if (automatic != autoGroups.end()) return &automatic->second.faces;
  int surfaceId = 0;
  const auto named = namedSurfaces.find(reference);
  if (named != namedSurfaces.end())
    surfaceId = named->second;
  else if (!parseWholeInt(reference, surfaceId))  // the ports read numeric ids the same way
    return nullptr;
  return &boundaryGroupFaces(mesh, surfaceId);
}

}  // namespace thermal_network
