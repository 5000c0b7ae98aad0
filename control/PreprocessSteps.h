#pragma once
// The preprocessing steps that belong to other analyses: element matrices,
// volume heat sources, structural constraint detection and automatic
// thermal surface groups. One function each; a step whose analysis is not
// part of this build logs so, and fails the run when the input asks for it
// and later phases would depend on what it should have made.
#include <vector>

#include "core/mesh/BoundaryFace.h"

namespace fem {
class Mesh;
}

namespace controller::preprocess_steps {

// Writes every element matrix to the scratch file and stores every volume
// element's volume; the scratch file is complete when the phase returns.
// False when the element matrices were not computed.
bool calculateElementMatrices(fem::Mesh* mesh);
// Applies the input's thermal volume heat sources.
void applyThermalVolumeHeatSources(fem::Mesh* mesh);
// Cyclic-sector, then radial-support constraint detection on the faces.
void detectStructuralConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces);
// Builds the input's "auto_surface_groups" when there are any.
void buildAutoSurfaceGroups(fem::Mesh* mesh);

}  // namespace controller::preprocess_steps
