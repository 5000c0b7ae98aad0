// Faces come from the mesh's face index (one pass over the elements), so a
// face shared by two elements is one record with an owner and a neighbour.
#include "thermal_network/ThermalMeshFaces.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"
#include "thermal_network/SplitFaceJoin.h"
#include "thermal_network/ThermalFaceSets.h"

namespace thermal_network {

namespace {

const char kNoMesh[] = "thermal surface extraction requires a valid FEM mesh.";

int lookup(const std::map<int, int>& map, int key, int fallback) {
  const auto found = map.find(key);
  return found != map.end() ? found->second : fallback;
}

// A face's centroid and normal about the z axis: distance and height of the centroid, then the
// radial and axial parts of the normal.
struct CylindricalView {
  double r, z, nr, nz;
};

CylindricalView cylindricalView(const config::ThermalSurfaceFace& face) {
  const double theta = std::atan2(face.centroidY, face.centroidX);
  return {std::sqrt(face.centroidX * face.centroidX + face.centroidY * face.centroidY), face.centroidZ,
          face.normalX * std::cos(theta) + face.normalY * std::sin(theta), face.normalZ};
}

// A bound counts only when its has_ flag is set, and a face must meet all that are set. Limits are
// inclusive: a face exactly at radius_min passes. The abs limits treat both directions alike,
// while the signed radial ones can tell an outer wall from a bore.
bool passesFilter(const config::AutoSurfaceGroupSpec& s, const config::ThermalSurfaceFace& face) {
  const CylindricalView v = cylindricalView(face);
  const double anr = std::fabs(v.nr), anz = std::fabs(v.nz);
  if (s.has_radius_min && v.r < s.radius_min) return false;
  if (s.has_radius_max && v.r > s.radius_max) return false;
  if (s.has_z_min && v.z < s.z_min) return false;
  if (s.has_z_max && v.z > s.z_max) return false;
  if (s.has_abs_normal_radial_min && anr < s.abs_normal_radial_min) return false;
  if (s.has_abs_normal_radial_max && anr > s.abs_normal_radial_max) return false;
  if (s.has_abs_normal_z_min && anz < s.abs_normal_z_min) return false;
  if (s.has_abs_normal_z_max && anz > s.abs_normal_z_max) return false;
  if (s.has_normal_radial_min && v.nr < s.normal_radial_min) return false;
  if (s.has_normal_radial_max && v.nr > s.normal_radial_max) return false;
  if (!s.face_class.empty() && classifyThermalSurfaceFace(face) != s.face_class) return false;
  return true;
}

// A section number of 0 or more wins over the name. Otherwise the name is first tried as a number,
// so a section whose name is "12" cannot be reached by that name: the text is taken as id 12. Only
// then are the imported section names searched, and the first match is used.
bool resolveBulkSection(const config::AutoSurfaceGroupSpec& s, int& id, std::string& error) {
  if (s.bulk_section >= 0) {
    id = s.bulk_section;
    return true;
  }
  if (!s.bulk_section_name.empty()) {
    if (parseWholeInt(s.bulk_section_name, id)) return true;
    for (const auto& [sectionId, name] : conditions.bdf_import_input.bulk_sections)
      if (name == s.bulk_section_name) {
        id = sectionId;
        return true;
      }
  }
  error = "auto surface group '" + s.name + "' references unknown bulk_section '" + s.bulk_section_name + "'.";
  return false;
}

// Selects the faces of one automatic group request into the group; false with the
// error text when the request is incomplete or unknown.
bool selectFaces(const config::AutoSurfaceGroupSpec& s, const std::vector<config::ThermalSurfaceFace>& faces,
                 const std::map<std::string, config::ThermalSurfaceGroup>& groups, config::ThermalSurfaceGroup& group,
                 std::string& error) {
  const std::string& type = s.type;
  // Checks the type against the words the input declares, so a misspelt type becomes an error text
  // for the user and never reaches the throw below.
  if (!io::declaredWordAsGiven(io::settings::declaredKey("thermal_network/auto_surface_groups", "type"), type)) {
    error = "unsupported auto surface group type '" + type + "' for group '" + s.name + "'.";
    return false;
  }
  // Only copies the base group's faces. The subtraction itself happens in buildAutoSurfaceGroups
  // through exclude_surfaces, and the early return means that the geometric limits of the request
  // are not applied here.
  if (type == "surface_difference") {
    if (s.base.empty()) {
      error = "auto surface group '" + s.name + "' of type surface_difference requires base.";
      return false;
    }
    // The map holds just the groups finished so far, so the order of the requests in the input
    // matters.
    const auto base = groups.find(s.base);
    if (base == groups.end()) {
      error = "auto surface group '" + s.name + "' references unknown base surface '" + s.base +
              "'. Define the base group before the difference group.";
      return false;
    }
    group.faces = base->second.faces;
    return true;
  }
  // Stays -1 for the types that do not compare sections; the two bulk types must resolve it before
  // the face loop.
  int section = -1;
  if (type == "external") {
  } else if (type == "bulk_external") {
    if (!resolveBulkSection(s, section, error)) return false;
  } else if (type == "region_external") {
    // Region 0 stands for "not given", here and for both sides of an interface.
    if (s.region == 0) {
      error = "auto surface group '" + s.name + "' of type region_external requires region or material_id.";
      return false;
    }
  } else if (type == "region_interface") {
    if (s.region1 == 0 || s.region2 == 0) {
      error = "auto surface group '" + s.name + "' of type region_interface requires region1 and region2.";
      return false;
    }
  } else if (type == "bulk_property_external") {
    if (!resolveBulkSection(s, section, error)) return false;
    if (s.property_id == 0) {
      error = "auto surface group '" + s.name + "' of type bulk_property_external requires property_id.";
      return false;
    }
  } else {
    // Reached when a type is added to the declaration without a branch here; that is a programming
    // error, hence an exception instead of an error text. A new type needs a branch in this chain
    // and one in the loop below, whose last else takes whatever is left.
    throw std::logic_error("auto surface group type '" + type + "' is declared but selects no faces");
  }
  // An interface is matched in both directions, since which element is the owner depends on the
  // order of the references. With region1 = 1 and region2 = 2, a face owned by region 2 with
  // neighbour 1 is selected too. Finding no face is no error here; the caller tests for that after
  // the exclusions.
  for (const config::ThermalSurfaceFace& face : faces) {
    bool selected = false;
    if (type == "external") selected = face.isExternal;
    else if (type == "bulk_external") selected = face.isExternal && face.ownerBulkSectionId == section;
    else if (type == "region_external") selected = face.isExternal && face.ownerRegionId == s.region;
    else if (type == "region_interface")
      selected = !face.isExternal && ((face.ownerRegionId == s.region1 && face.neighbourRegionId == s.region2) ||
                                      (face.ownerRegionId == s.region2 && face.neighbourRegionId == s.region1));
    else  // bulk_property_external
      selected = face.isExternal && face.ownerBulkSectionId == section && face.ownerPropertyId == s.property_id;
    if (selected && passesFilter(s, face)) group.faces.push_back(face);
  }
  return true;
}

}  // namespace

bool parseWholeInt(const std::string& text, int& value) {
  // Blanks before the digits are allowed, as references have always been read.
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  // A start equal to the text's length is valid for substr, so text of blanks alone passes on an
  // empty view and does not throw.
  return io::Converter::wholeInt(std::string_view(text).substr(first), value);
}

// Without a mesh or element set the map is empty, and boundaryFaceKey then falls back to all the
// ids of a face.
ElementMap volumeElementsById(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return ElementMap();
  return ElementMap(mesh->elementSet->volumeElements);
}

// Relies on the corner ids standing first in node_ids. For a six-node triangle with ids 9, 4, 7,
// 12, 15, 11 the parent reports 3 corners, so the key is 4, 7, 9. Sorting makes the key
// independent of the side from which the face is seen.
config::FaceKey boundaryFaceKey(const fem::BoundaryFace& face, const ElementMap& elements) {
  std::size_t corners = face.node_ids.size();
  const auto parent = elements.find(face.parent_element_id);
  if (parent != elements.end() && face.local_face_id >= 0) {
    fem::Node* nodes[9] = {};
    const fem::SurfaceElementType* type =
        parent->second->setSurfaceNodes(nodes, face.local_face_id, fem::VolumeElement::OUTWARD, 0);
    const int c = fem::boundary_face_detail::keyCornerCount(type);
    // The smaller count is taken so that the range copied below cannot run past node_ids.
    if (c > 0) corners = std::min(corners, static_cast<std::size_t>(c));
  }
  std::vector<int> ids(face.node_ids.begin(), face.node_ids.begin() + static_cast<std::ptrdiff_t>(corners));
  std::sort(ids.begin(), ids.end());
  return config::FaceKey{std::move(ids)};
}

// The ids 4, 7, 9 give "4-7-9". The separator keeps 1, 23 apart from 12, 3; no ids give an empty
// string.
std::string makeFaceKeyString(const std::vector<int>& ids) {
  std::string key;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) key += '-';
    key += std::to_string(ids[i]);
  }
  return key;
}

namespace {

// Region (element number) by element id, as the face records name them.
std::unordered_map<int, int> regionsById(fem::Mesh* mesh) {
  // Reads the element set unchecked, so callers must have tested the mesh first.
  std::unordered_map<int, int> regionOf;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
    regionOf[element.id] = element.materialNumber;
  return regionOf;
}

// Sorted corner ids of a volume face, the key its group is made under.
std::vector<int> cornerKeyOf(fem::Mesh* mesh, const fem::boundary_face_detail::VolumeFaceSlot& slot) {
  // element_index is a position in volumeElements, not an element id.
  const fem::VolumeElement& element =
      mesh->elementSet->volumeElements[static_cast<std::size_t>(slot.element_index)];
  fem::Node* nodes[9] = {};
  const fem::SurfaceElementType* type =
      element.setSurfaceNodes(nodes, slot.local_face_id, fem::VolumeElement::OUTWARD, 0);
  return fem::boundary_face_detail::sortedVertexKey(nodes, fem::boundary_face_detail::keyCornerCount(type));
}

// The record of a face from its references (owner first, then neighbour).
config::ThermalSurfaceFace faceRecord(const std::vector<int>& corners,
                                      const std::vector<fem::boundary_face_detail::VolumeFaceReference>& references,
                                      std::unordered_map<int, int>& regionOf) {
  // Needs at least one reference. With just one, isExternal and the neighbour fields keep the
  // defaults of the record; with two or more, the first two become owner and neighbour.
  const config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  const auto& owner = references.front();
  config::ThermalSurfaceFace face;
  face.key = config::FaceKey{corners};
  describeOwner(face, owner, owner.element_id);
  // Indexing would insert region 0 for an unknown id, which is why the map is not const; the map
  // is built from the same mesh as the references.
  face.ownerRegionId = regionOf[owner.element_id];
  // An element without an imported property takes its region number as property, and one without a
  // bulk section gets -1.
  face.ownerPropertyId = lookup(bdf.element_property_ids, owner.element_id, face.ownerRegionId);
  face.ownerBulkSectionId = lookup(bdf.element_bulk_section_ids, owner.element_id, -1);
  if (references.size() >= 2) {
    const auto& neighbour = references[1];
    face.isExternal = false;
    face.neighbourElementId = neighbour.element_id;
    face.neighbourLocalFace = neighbour.local_face_id;
    face.neighbourRegionId = regionOf[neighbour.element_id];
    face.neighbourPropertyId = lookup(bdf.element_property_ids, neighbour.element_id, face.neighbourRegionId);
    face.neighbourBulkSectionId = lookup(bdf.element_bulk_section_ids, neighbour.element_id, -1);
    // A face between two elements of the same region is internal but no interface.
    face.isInterface = face.ownerRegionId != face.neighbourRegionId;
  }
  return face;
}

}  // namespace

// Builds the map of corner keys to element references, joins split faces in it, then turns each
// entry into a record. The join has to come before the records, or the two halves of a split face
// would each be recorded as external. The result follows the order of the map.
std::vector<config::ThermalSurfaceFace> extractThermalMeshFaces(fem::Mesh* mesh, std::string& error) {
  std::vector<config::ThermalSurfaceFace> faces;
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = kNoMesh;
    return faces;
  }
  std::unordered_map<int, int> regionOf = regionsById(mesh);
  fem::boundary_face_detail::VolumeFaceReferenceMap map = fem::boundary_face_detail::buildVolumeFaceReferenceMap(mesh);
  joinSplitFaces(mesh, map);
  faces.reserve(map.size());
  // faceRecord reads the first reference, so an entry left without any must be skipped.
  for (const auto& [corners, references] : map)
    if (!references.empty()) faces.push_back(faceRecord(corners, references, regionOf));
  return faces;
}

// Takes one of two routes. With split nodes it filters the full extraction; otherwise it describes
// only the faces that no second element shares, which saves the geometry of the internal ones.
std::vector<config::ThermalSurfaceFace> extractThermalExternalFaces(fem::Mesh* mesh, std::string& error) {
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = kNoMesh;
    return {};
  }
  if (!mesh->splitNodeOriginals.empty()) {
    // A split face is joined across its two corner sets: only the whole
    // extraction can tell which single-element faces are really external.
    std::vector<config::ThermalSurfaceFace> external;
    // The returned vector lives until the loop ends, so its records can be moved out.
    for (config::ThermalSurfaceFace& face : extractThermalMeshFaces(mesh, error))
      if (face.isExternal) external.push_back(std::move(face));
    return external;
  }
  // The faces of one element only, as positions; only those are described
  // (geometry, node ids).
  std::unordered_map<int, int> regionOf = regionsById(mesh);
  std::vector<config::ThermalSurfaceFace> faces;
  // One slot is reused for every face. Its size of 1 makes faceRecord leave the neighbour side
  // alone, so each record comes out as external.
  std::vector<fem::boundary_face_detail::VolumeFaceReference> references(1);
  for (const fem::boundary_face_detail::VolumeFaceSlot& slot : fem::boundary_face_detail::unpairedVolumeFaces(mesh)) {
    references[0] = fem::boundary_face_detail::describeVolumeFaceReference(mesh, slot);
    faces.push_back(faceRecord(cornerKeyOf(mesh, slot), references, regionOf));
  }
  return faces;
}

// The signs of the normal are ignored and both limits are inclusive. A normal with nr = 0.8 and nz
// = 0.6 is "other": too axial for the first test, not axial enough for the second.
std::string classifyThermalSurfaceFace(const config::ThermalSurfaceFace& face) {
  const CylindricalView v = cylindricalView(face);
  if (std::fabs(v.nr) >= 0.7 && std::fabs(v.nz) <= 0.3) return "radial_like";
  if (std::fabs(v.nz) >= 0.7) return "axial_like";
  return "other";
}

// Builds the groups in the order of the requests, so a later one can refer to an earlier one as
// base or exclusion. The first error stops the work and leaves the groups finished before it in
// the map. An empty request list succeeds without touching the mesh.
bool buildAutoSurfaceGroups(fem::Mesh* mesh, const std::vector<config::AutoSurfaceGroupSpec>& specs,
                            std::map<std::string, config::ThermalSurfaceGroup>& groups, std::string& error) {
  groups.clear();
  error.clear();
  if (specs.empty()) return true;
  // The shared pointer must stay in scope for the whole loop, as faces is only a reference into
  // what it holds.
  const std::shared_ptr<const std::vector<config::ThermalSurfaceFace>> held = thermalMeshFacesOf(mesh, error);
  if (!error.empty()) return false;
  const std::vector<config::ThermalSurfaceFace>& faces = *held;
  for (const config::AutoSurfaceGroupSpec& s : specs) {
    if (s.name.empty()) {
      error = "auto_surface_groups contains an entry without a name.";
      return false;
    }
    // A second group of the same name would replace the first at the end of the loop.
    if (groups.count(s.name) != 0) {
      error = "auto_surface_groups contains duplicate surface group name '" + s.name + "'.";
      return false;
    }
    config::ThermalSurfaceGroup group;
    group.name = s.name;
    group.type = s.type;
    if (!selectFaces(s, faces, groups, group, error)) return false;
    if (!s.exclude_surfaces.empty()) {
      // Faces are compared by key, not by record, so copies held in different groups still match.
      // A base of 10 faces that shares 3 with the excluded groups keeps 7.
      std::set<config::FaceKey> excluded;
      for (const std::string& name : s.exclude_surfaces) {
        const auto found = groups.find(name);
        // The group being built is not in the map yet, so a request that excludes itself ends here
        // too.
        if (found == groups.end()) {
          error = "auto surface group references unknown surface '" + name +
                  "'. Define referenced groups before using them.";
          return false;
        }
        for (const config::ThermalSurfaceFace& face : found->second.faces) excluded.insert(face.key);
      }
      std::vector<config::ThermalSurfaceFace> kept;
      for (config::ThermalSurfaceFace& face : group.faces)
        if (excluded.count(face.key) == 0) kept.push_back(std::move(face));
      group.faces = std::move(kept);
    }
    // Tested after the exclusions, so a group they have emptied is refused as well.
    if (group.faces.empty()) {
      error = "auto surface group '" + s.name +
              "' produced no faces. Check region/material ids and mesh connectivity.";
      return false;
    }
    // Stored last, so later requests see only groups that passed every check.
    groups[s.name] = std::move(group);
  }
  return true;
}

}  // namespace thermal_network
