#pragma once
// The couplings of an element matrix between given values and unknowns,
// moved to the right-hand side: b_row -= P k R for each such pair of
// variables of two of the element's nodes (row: the unknown's number).
#include <vector>

namespace fem {
class VolumeElement;
}

namespace matrix {

// K: the element's packed lower triangle (entry (a, b), b <= a, at
// a (a + 1) / 2 + b), at least as many values as its type's nodes need.
void eliminateGivenValues(const fem::VolumeElement& element, const double* K, std::vector<double>& b);

}  // namespace matrix
