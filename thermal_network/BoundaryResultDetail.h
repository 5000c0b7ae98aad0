#pragma once
// Element-level pieces of the boundary heat reports: the element-mean
// Fourier flux of a volume element, and the area integral of the
// temperature over one boundary face with the ids of its (fixed) nodes.
#include <set>
#include <vector>

#include "core/mesh/BoundaryFace.h"
#include "core/mesh/ElementsById.h"

namespace fem {
class Mesh;
class Node;
class VolumeElement;
}  // namespace fem

namespace thermal_network {
namespace boundary_result_detail {

using ElementMap = fem::ElementsById<const fem::VolumeElement>;

// Volume elements by id (a repeated id: the later element wins).
ElementMap mapVolumeElementsById(fem::Mesh* mesh);

// Each face's parent element as that map finds it (null where no volume
// element has the id), in face order: looked up once for all the reports,
// without a map of every element.
std::vector<const fem::VolumeElement*> parentElementsOf(fem::Mesh* mesh,
                                                        const std::vector<fem::BoundaryFace>& faces);

// q = -k grad T, grad T the Gauss-weighted mean over the element (the
// gradient at the local point (0, 0, 0) when no point has a positive
// weight). q is zeroed first; false for an element that cannot be evaluated
// or whose Jacobian at (0, 0, 0) is not positive when that point is needed.
bool computeElementConductiveFlux(const fem::VolumeElement* element, const std::vector<double>& solution,
                                  double q[3]);

// Whether computeElementConductiveFlux gives the element a flux (returns
// true), decided from its geometry alone.
bool hasConductiveFlux(const fem::VolumeElement* element);

// The face's nodes, taken from its parent element in outward order, and
// their weights W_k = integral of N_k dA (all 0 when the face type has no
// integration rule). Returns the node count, or -1 when the parent element
// is not in the map or cannot be evaluated, or the face cannot be built.
int boundaryFaceWeights(const fem::BoundaryFace& face, const ElementMap& elementsById, fem::Node* nodes[9],
                        double weights[9]);
// The face's nodes alone, as boundaryFaceWeights gives them (the same count,
// or -1), for a caller that has the weights' integral already.
int boundaryFaceNodes(const fem::BoundaryFace& face, const fem::VolumeElement* parent, fem::Node* nodes[9]);
// The same from the face's parent element, already found (null: none).
int boundaryFaceWeights(const fem::BoundaryFace& face, const fem::VolumeElement* parent, fem::Node* nodes[9],
                        double weights[9]);

// Adds the face's integral of T dA to *integral and, when the sets are
// given, its node ids and the ids of its given-temperature nodes. False,
// nothing added, when the parent element is not in the map or cannot be
// evaluated, or the face cannot be built from it.
bool integrateBoundaryFaceTemperature(const fem::BoundaryFace& face, const ElementMap& elementsById,
                                      const std::vector<double>& solution, double* integral,
                                      std::set<int>* nodeIds, std::set<int>* fixedNodeIds);

}  // namespace boundary_result_detail
}  // namespace thermal_network
