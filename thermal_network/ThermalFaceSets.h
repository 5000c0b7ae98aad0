#pragma once
// The thermal faces of a prepared mesh, made once and kept with it as its
// boundary faces are (fem::boundaryFacesOf): every distinct volume face, and
// the boundary faces of each group. Every report and stamp of one mesh state
// reads the same faces, so a face has one key and one side in all of them.
// They belong to the mesh's revision (a change of its nodes or elements
// drops them) and to the imported element attributes they were read with;
// what a caller holds stays valid after either changes. Also the one rule
// by which a surface reference text becomes faces.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_network {

using SharedFaces = std::shared_ptr<const std::vector<config::ThermalSurfaceFace>>;

// Every distinct face of the volume elements once, in key order
// (extractThermalMeshFaces), extracted on the first call. Empty, with the
// error, without a mesh or element set.
SharedFaces thermalMeshFacesOf(fem::Mesh* mesh, std::string& error);

// The external faces of thermalMeshFacesOf, same records and order, made
// without the internal ones (which most meshes hold most of) unless the
// whole set is already made. Empty, with the error, without a mesh.
SharedFaces thermalExternalFacesOf(fem::Mesh* mesh, std::string& error);

// The faces of one boundary group id, in boundary-face order, keyed as the
// automatic groups and the ports key faces; all groups are made in one pass
// on the first call. Empty for a null mesh or an id no face carries.
SharedFaces boundaryGroupFaces(fem::Mesh* mesh, int boundaryGroupId);

// The boundary group id a reference text names when no automatic group
// has that name: a named surface's id, else the text as a number. False
// when it is neither.
bool surfaceReferenceGroupId(const std::string& reference, const std::map<std::string, int>& namedSurfaces,
                             int& boundaryGroupId);

// An automatic group of that name (a copy of its faces), else a named
// surface, else the text as a numeric boundary group id. Null only when the
// text is none of them.
SharedFaces surfaceReferenceFaces(fem::Mesh* mesh, const std::string& reference,
                                  const std::map<std::string, int>& namedSurfaces,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups);

}  // namespace thermal_network
