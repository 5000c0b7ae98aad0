#pragma once
// Checks of the loaded mesh's shape that the run goes on after, each warned
// about once per run: nodes that no element uses, quadratic faces whose
// mid-side nodes a linear neighbour leaves hanging, and coincident nodes of
// separate bodies joined by nothing.
#include <string>

namespace fem {
class Mesh;
}

namespace controller {

// One warning with the count and the first ids of the nodes that belong to
// no element (they carry no result of their own).
void warnUnusedNodes(const fem::Mesh& mesh, const std::string& meshFile);

// A face of a quadratic volume element that a linear one shares leaves the
// face's mid-side nodes hanging: one warning with their count and the first.
void warnHangingMidsideNodes(const fem::Mesh& mesh);

// Nodes of volume elements at the same place that no element shares, in a
// model that declares no interface, contact or gap: one warning with the
// count of such pairs and the first pair. The nodes are found through a
// hash of their places, so the time per node does not grow with the mesh.
void warnCoincidentUnsharedNodes(const fem::Mesh& mesh);

}  // namespace controller
