#pragma once
// The faces of the thermal mesh, their key and class, and the automatic
// surface groups that the input describes by region, section and geometry.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "core/mesh/ElementsById.h"

namespace fem {
class Mesh;
class VolumeElement;
struct BoundaryFace;
}

namespace thermal_network {

// Ids joined by "-" in the given order; callers pass them ascending.
std::string makeFaceKeyString(const std::vector<int>& ids);

// Volume elements by id, for the faces that name their parent by id.
using ElementMap = fem::ElementsById<fem::VolumeElement>;
ElementMap volumeElementsById(fem::Mesh* mesh);

// Corner ids of a boundary face, ascending, as the faces of the automatic
// groups are keyed: one face, one key, also on second-order meshes. All its
// ids when its parent cannot tell which are corners.
config::FaceKey boundaryFaceKey(const fem::BoundaryFace& face, const ElementMap& elements);

// The owner's side of a face record as a face source (a boundary face or a
// volume-face reference) describes it: the owner element, its local face,
// the face's nodes in outward order, area, centroid and normal.
template <class FaceSource>
void describeOwner(config::ThermalSurfaceFace& face, const FaceSource& source, int ownerElementId) {
  face.nodeIds = source.node_ids;
  face.ownerElementId = ownerElementId;
  face.ownerLocalFace = source.local_face_id;
  face.area = source.area;
  face.centroidX = source.centroid[0];
  face.centroidY = source.centroid[1];
  face.centroidZ = source.centroid[2];
  face.normalX = source.normal[0];
  face.normalY = source.normal[1];
  face.normalZ = source.normal[2];
}

// The whole text as a base-10 int (group and section ids given as text).
bool parseWholeInt(const std::string& text, int& value);

// Every distinct face of the volume elements once, in key order, extracted
// anew; the reports read the mesh's one extraction (thermalMeshFacesOf).
std::vector<config::ThermalSurfaceFace> extractThermalMeshFaces(fem::Mesh* mesh, std::string& error);

// The external faces of extractThermalMeshFaces, equal records in the same
// order, made without describing the internal faces.
std::vector<config::ThermalSurfaceFace> extractThermalExternalFaces(fem::Mesh* mesh, std::string& error);

// "radial_like", "axial_like" or "other", about the z axis.
std::string classifyThermalSurfaceFace(const config::ThermalSurfaceFace& face);

bool buildAutoSurfaceGroups(fem::Mesh* mesh, const std::vector<config::AutoSurfaceGroupSpec>& specs,
                            std::map<std::string, config::ThermalSurfaceGroup>& groups, std::string& error);

}  // namespace thermal_network
