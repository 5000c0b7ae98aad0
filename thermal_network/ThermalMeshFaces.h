#pragma once
// The faces of the thermal mesh, their key and class, and the automatic
// surface groups that the input describes by region, section and geometry.
#include <map>
#include <string>
#include <vector>

#include "core/ThermalAnalysisSpecs.h"
#include "core/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_network {

// Ids joined by "-" in the given order; callers pass them ascending.
std::string makeFaceKeyString(const std::vector<int>& ids);

// The whole text as a base-10 int (group and section ids given as text).
bool parseWholeInt(const std::string& text, int& value);

// Every distinct face of the volume elements once, in key order.
std::vector<ThermalSurfaceFace> extractThermalMeshFaces(fem::Mesh* mesh, std::string& error);

// "radial_like", "axial_like" or "other", about the z axis.
std::string classifyThermalSurfaceFace(const ThermalSurfaceFace& face);

bool buildAutoSurfaceGroups(fem::Mesh* mesh, const std::vector<AutoSurfaceGroupSpec>& specs,
                            std::map<std::string, ThermalSurfaceGroup>& groups, std::string& error);

}  // namespace thermal_network
