#pragma once
// The element's own conduction (permittivity) matrix applied to its nodal
// values: what the assembled system does with them element by element. The
// heat through fixed-temperature nodes and the stored field energy are taken
// from it, so they agree with the solved system.
namespace fem {
class VolumeElement;
}
namespace matrix {
class VolumeElementMatrix;
}

namespace thermal_network {

// Kv[l] = sum over the element's nodes m of K_lm values[m], K the same matrix
// the assembly integrates. `values` and `Kv` hold one entry per node of the
// element's type. False, Kv untouched, for an element that cannot be
// evaluated or has no material or volume.
bool multiplyElementMatrix(fem::VolumeElement& element, const double* values, double* Kv);
// The same with the caller's integrator, kept over a loop of elements: the
// local gradients of a type are then set up once, not per element.
bool multiplyElementMatrix(matrix::VolumeElementMatrix& builder, fem::VolumeElement& element, const double* values,
                           double* Kv);

}  // namespace thermal_network
