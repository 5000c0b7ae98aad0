#pragma once
// The faces of the thermal mesh, their key and class, and the automatic
// surface groups that the input describes by region, section and geometry.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
class VolumeElement;
struct BoundaryFace;
}

namespace thermal_network {

// Ids joined by "-" in the given order; callers pass them ascending.
std::string makeFaceKeyString(const std::vector<int>& ids);

// Volume elements by id, for the faces that name their parent by id.
using ElementMap = std::unordered_map<int, fem::VolumeElement*>;
ElementMap volumeElementsById(fem::Mesh* mesh);

// Corner ids of a boundary face, ascending and joined, as the faces of the
// automatic groups are keyed: one face, one key, also on second-order
// meshes. All its ids when its parent cannot tell which are corners.
std::string boundaryFaceKey(const fem::BoundaryFace& face, const ElementMap& elements);

// The whole text as a base-10 int (group and section ids given as text).
bool parseWholeInt(const std::string& text, int& value);

// Every distinct face of the volume elements once, in key order, extracted
// anew; the reports read the mesh's one extraction (thermalMeshFacesOf).
std::vector<ThermalSurfaceFace> extractThermalMeshFaces(fem::Mesh* mesh, std::string& error);

// The external faces of extractThermalMeshFaces, equal records in the same
// order, made without describing the internal faces.
std::vector<ThermalSurfaceFace> extractThermalExternalFaces(fem::Mesh* mesh, std::string& error);

// "radial_like", "axial_like" or "other", about the z axis.
std::string classifyThermalSurfaceFace(const ThermalSurfaceFace& face);

bool buildAutoSurfaceGroups(fem::Mesh* mesh, const std::vector<AutoSurfaceGroupSpec>& specs,
                            std::map<std::string, ThermalSurfaceGroup>& groups, std::string& error);

}  // namespace thermal_network
