#pragma once
// The face index of a mesh whose interface nodes were split: a face between
// an element that took the duplicates and one that kept the originals is
// listed twice, once under each side's corners. Joined again here, it is one
// face with an owner and a neighbour, as before the split.
#include "core/mesh/BoundaryFaceDetail.h"

namespace fem {
class Mesh;
}

namespace thermal_network {

// Moves the references of each face listed under both sides' corners into
// the entry of its owner (the first of its elements in element order) and
// drops the other entry. Nothing when no node of the mesh was split.
void joinSplitFaces(fem::Mesh* mesh, fem::boundary_face_detail::VolumeFaceReferenceMap& faces);

}  // namespace thermal_network
