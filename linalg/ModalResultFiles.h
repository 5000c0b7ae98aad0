#pragma once
// The mode tables and mode-shape files of a modal solve: "modal_frequencies.csv",
// "modal_modes.csv", "modal_modes.vtk" and "modal_modes.neu", and the rule
// that reads a mode's shape (one value per equation) at a node.
#include <array>
#include <string>
#include <vector>

#include "linalg/EigenModeRecords.h"

namespace fem {
class Mesh;
class Node;
}  // namespace fem

namespace solver {

// (ux, uy, uz) of the node in the mode; a direction without an unknown, or
// whose equation number lies outside the shape, is 0.
std::array<double, 3> nodalModeDisplacement(const fem::Node& node, const EigenMode& mode);

// False when the file cannot be created.
bool writeModalFrequenciesCsv(const std::vector<EigenMode>& modes, const std::string& solverName,
                              int massNormalize);
// Header only without a mesh; skipped when the file cannot be created.
void writeModalModesCsv(const std::vector<EigenMode>& modes, fem::Mesh* mesh);
bool writeModalModesVtk(const std::vector<EigenMode>& modes, fem::Mesh* mesh);
bool writeModalModesNeu(const std::vector<EigenMode>& modes, fem::Mesh* mesh);

}  // namespace solver
