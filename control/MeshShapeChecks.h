#pragma once
// Checks of the loaded mesh's shape that the run goes on after, each warned
// about once per run: nodes that no element uses, quadratic faces whose
// mid-side nodes a linear neighbour leaves hanging, coincident nodes of
// separate bodies joined by nothing, and elements given twice.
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

// Volume elements with the nodes of an earlier one add their matrix again,
// and surface elements with the nodes and surface property of an earlier
// one repeat its condition: one warning for each kind with the count of
// such elements and the first pair. The elements are sorted by their nodes,
// so the cost grows as n log n.
void warnDuplicateElements(const fem::Mesh& mesh);

}  // namespace controller
