#pragma once
// "boundary_faces.csv": one line per boundary face, in list order.
#include <cstdio>
#include <vector>

#include "core/mesh/BoundaryFace.h"

namespace controller {

// Writes the header and the face lines to an open stream; 0, or the errno of
// a failed write.
int writeBoundaryFaceLines(std::FILE* stream, const std::vector<fem::BoundaryFace>& faces);

}  // namespace controller
