#pragma once
// Automatic detection of the cylindrical penalty constraints of a
// structural model whose axis is parallel to z: the two cut faces of an
// angular sector (cyclic-sector constraints, sides 0 and 1) and the
// innermost or outermost cylindrical boundary (radial support, side 2 inner,
// 3 outer). The records go to the run configuration record, where the
// structural assembly adds their penalties; each detection also lists its
// records in a CSV file. A node on the axis lies on both cut faces and is
// held as on both (side 4, once for each cut). The cyclic detection ends the run (code 2) when
// the model closes on itself: an element reaches across the widest empty gap
// between the boundary nodes, so there are no cut faces to tie.
#include <string>
#include <vector>

#include "core/config/StructuralInput.h"
#include "core/io/StepFileTable.h"
#include "core/mesh/BoundaryFace.h"

namespace fem {
class Mesh;
}

namespace controller {

inline constexpr const char* kCyclicSectorConstraintsCsv = io::kCyclicSectorConstraintsTable;
inline constexpr const char* kRadialSupportConstraintsCsv = io::kRadialSupportConstraintsTable;

// Rebuilds the cyclic-sector list and the detected sector (theta_min,
// theta_max, sector angle) when the block's ENABLED and AUTO_DETECT are on;
// clears them, and removes an earlier run's CSV, in every case.
void buildStructuralCyclicSectorConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces);

// Rebuilds the radial-support list and the radius used; runs after the
// cyclic detection, whose nodes it may exclude.
void buildStructuralRadialSupportConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces);

// Both files' format; false when the file could not be written.
bool writeStructuralCyclicSectorConstraintsCsv(const char* path,
                                               const std::vector<config::STRUCTURAL_CYLINDRICAL_CONSTRAINT>& records);

}  // namespace controller
