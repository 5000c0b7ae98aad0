#pragma once
// Reading back the structural scratch files of the element preprocessing.
#include <functional>

namespace fem {
class ElementSet;
class VolumeElement;
}  // namespace fem

namespace matrix {

// Calls visit(element, packed stiffness) for every record of
// "element_h_matrices". Ends the run when the file cannot be read to its
// terminator or a record does not hold the stiffness of its element (a
// conduction record of a thermal run, or another mesh's file): such a file
// must not be read as this run's stiffness.
bool forEachStiffnessRecord(fem::ElementSet* elements,
                            const std::function<void(const fem::VolumeElement&, const double*)>& visit);

// Calls visit(element, load vector of 3n values) for every record of
// "element_rhs_structural". Ends the run like forEachStiffnessRecord when a
// record's count is not 3n of its element.
bool forEachCentrifugalRecord(fem::ElementSet* elements,
                              const std::function<void(const fem::VolumeElement&, const double*)>& visit);

}  // namespace matrix
