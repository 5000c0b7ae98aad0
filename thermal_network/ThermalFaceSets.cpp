#include "thermal_network/ThermalFaceSets.h"

#include <utility>

#include "core/config/Conditions.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_network {

namespace {

SharedFaces noFaces() { return std::make_shared<const std::vector<config::ThermalSurfaceFace>>(); }

// The imported element attributes a face record reads (its property and
// bulk section ids); they live in the run configuration, not in the mesh.
struct ElementAttributes {
  std::map<int, int> propertyIds;
  std::map<int, int> bulkSectionIds;

  bool current() const {
    return propertyIds == conditions.bdf_import_input.element_property_ids &&
           bulkSectionIds == conditions.bdf_import_input.element_bulk_section_ids;
  }
};

// What the mesh keeps for this file, one slot of its derived data: dropped
// with every change of its nodes or elements. Each part is made when first
// asked for. The face records also read the element attributes, so those
// they were made with are part of their key: faces made with other ones are
// made anew, never served.
struct ThermalFaceCache final : fem::Mesh::DerivedData {
  ElementAttributes attributes;
  SharedFaces meshFaces;
  SharedFaces externalFaces;
  std::shared_ptr<const std::map<int, std::vector<config::ThermalSurfaceFace>>> boundaryGroups;  // no attribute read
};

ThermalFaceCache& cacheOf(fem::Mesh& mesh) {
  return *mesh.derivedData<ThermalFaceCache>([] { return std::make_shared<ThermalFaceCache>(); });
}

// The cache with face records made with the current element attributes
// only.
ThermalFaceCache& attributedCacheOf(fem::Mesh& mesh) {
  ThermalFaceCache& cache = cacheOf(mesh);
  if (!cache.attributes.current()) {
    cache.attributes = {conditions.bdf_import_input.element_property_ids,
                        conditions.bdf_import_input.element_bulk_section_ids};
    cache.meshFaces.reset();
    cache.externalFaces.reset();
  }
  return cache;
}

// A boundary face as a surface face: external, its group's material as
// region and property.
config::ThermalSurfaceFace surfaceFaceOf(const fem::BoundaryFace& b, const ElementMap& elements) {
  config::ThermalSurfaceFace face;
  face.key = boundaryFaceKey(b, elements);
  describeOwner(face, b, b.parent_element_id);
  face.ownerRegionId = face.ownerPropertyId = b.material_id;
  face.isExternal = true;
  face.isInterface = false;
  return face;
}

std::map<int, std::vector<config::ThermalSurfaceFace>> facesByBoundaryGroup(fem::Mesh* mesh) {
  std::map<int, std::vector<config::ThermalSurfaceFace>> groups;
  const std::shared_ptr<const std::vector<fem::BoundaryFace>> faces = fem::boundaryFacesOf(mesh);
  if (faces->empty()) return groups;
  const ElementMap elements = volumeElementsById(mesh);
  for (const fem::BoundaryFace& b : *faces) groups[b.boundary_group_id].push_back(surfaceFaceOf(b, elements));
  return groups;
}

}  // namespace

SharedFaces thermalMeshFacesOf(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    extractThermalMeshFaces(mesh, error);  // its message for the missing mesh
    return noFaces();
  }
  ThermalFaceCache& cache = attributedCacheOf(*mesh);
  if (!cache.meshFaces)
    cache.meshFaces =
        std::make_shared<const std::vector<config::ThermalSurfaceFace>>(extractThermalMeshFaces(mesh, error));
  return cache.meshFaces;
}

SharedFaces thermalExternalFacesOf(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    extractThermalExternalFaces(mesh, error);  // its message for the missing mesh
    return noFaces();
  }
  ThermalFaceCache& cache = attributedCacheOf(*mesh);
  if (!cache.externalFaces) {
    if (cache.meshFaces) {  // already extracted whole: its external faces
      std::vector<config::ThermalSurfaceFace> external;
      for (const config::ThermalSurfaceFace& face : *cache.meshFaces)
        if (face.isExternal) external.push_back(face);
      cache.externalFaces = std::make_shared<const std::vector<config::ThermalSurfaceFace>>(std::move(external));
    } else {
      cache.externalFaces =
          std::make_shared<const std::vector<config::ThermalSurfaceFace>>(extractThermalExternalFaces(mesh, error));
    }
  }
  return cache.externalFaces;
}

SharedFaces boundaryGroupFaces(fem::Mesh* mesh, int boundaryGroupId) {
  if (mesh == nullptr) return noFaces();
  ThermalFaceCache& cache = cacheOf(*mesh);
  if (!cache.boundaryGroups)
    cache.boundaryGroups =
        std::make_shared<const std::map<int, std::vector<config::ThermalSurfaceFace>>>(facesByBoundaryGroup(mesh));
  const auto group = cache.boundaryGroups->find(boundaryGroupId);
  if (group == cache.boundaryGroups->end()) return noFaces();
  // Shares the ownership of the whole map, so the group outlives a drop.
  return SharedFaces(cache.boundaryGroups, &group->second);
}

bool surfaceReferenceGroupId(const std::string& reference, const std::map<std::string, int>& namedSurfaces,
                             int& boundaryGroupId) {
  const auto named = namedSurfaces.find(reference);
  if (named != namedSurfaces.end()) {
    boundaryGroupId = named->second;
    return true;
  }
  return parseWholeInt(reference, boundaryGroupId);  // the ports read numeric ids the same way
}

SharedFaces surfaceReferenceFaces(fem::Mesh* mesh, const std::string& reference,
                                  const std::map<std::string, int>& namedSurfaces,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups) {
  const auto automatic = autoGroups.find(reference);
  if (automatic != autoGroups.end())
    return std::make_shared<const std::vector<config::ThermalSurfaceFace>>(automatic->second.faces);
  int surfaceId = 0;
  if (!surfaceReferenceGroupId(reference, namedSurfaces, surfaceId)) return nullptr;
  return boundaryGroupFaces(mesh, surfaceId);
}

}  // namespace thermal_network
