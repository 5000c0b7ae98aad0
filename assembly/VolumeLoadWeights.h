#pragma once
// How a uniform volume load of an element (heat, charge) is shared over its
// nodes. Linear elements share it equally, which is their consistent load on
// parallelepipeds and tetrahedra. Quadratic elements need the consistent
// shares w_i = (integral of N_i dV) / V: equal shares put far too much on the
// corners (a 20-node brick's corners carry -1/8 of the load, not 1/20).
#include <vector>

namespace fem {
class VolumeElement;
}

namespace matrix {

// One weight per node of the element's type, in the type's node order,
// summing to 1. Empty for an element without a type. A quadratic element
// whose volume cannot be integrated (missing nodes, no rule, zero volume)
// falls back to equal shares.
std::vector<double> volumeLoadWeights(const fem::VolumeElement& element);

}  // namespace matrix
