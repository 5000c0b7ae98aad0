#pragma once
// How a surface named by text becomes mesh faces: an automatic surface group
// of that name, else a named surface, else a boundary group id given as
// digits. Every analysis that works on a named surface resolves it here.
#include <map>
#include <string>
#include <vector>

#include "core/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
struct BoundaryFace;
}  // namespace fem

namespace thermal_network {

// A mesh boundary face as a surface face: external, its own owner, keyed
// like the faces of the automatic groups.
ThermalSurfaceFace surfaceFaceOf(const fem::BoundaryFace& face, const std::string& key);

// The faces of one boundary group id, in boundary-face order.
std::vector<ThermalSurfaceFace> boundaryGroupFaces(fem::Mesh* mesh, int boundaryGroupId);

// Fills faces (cleared first); false only when the reference is neither a
// group name nor a whole integer. Each caller words its own message.
bool resolveThermalSurfaceGroupFaces(fem::Mesh* mesh, const std::string& reference,
                                     const std::map<std::string, int>& namedSurfaces,
                                     const std::map<std::string, ThermalSurfaceGroup>& autoGroups,
                                     std::vector<ThermalSurfaceFace>& faces);

}  // namespace thermal_network
