/*
 * Both public readers run one loop that differs only in the file, the buffer capacity and the
 * expected record length. Each record is matched to its volume element by number, checked for
 * length and handed to the visitor, so visitors can index the values by the element's node count
 * without checking again.
 */
#include "assembly/StructuralScratchRecords.h"

#include "assembly/ElementMatrixRecords.h"
#include "assembly/StructuralElasticKernel.h"
#include "core/elements/ElementType.h"
#include "core/io/RunFailure.h"
#include "core/mesh/ElementSet.h"

#include <string>

namespace matrix {

namespace {

// expected(n): the record length of an element of n nodes.
bool forEachRecord(const char* path, int capacity, fem::ElementSet* elements, int (*expected)(int),
                   const std::function<void(const fem::VolumeElement&, const double*)>& visit) {
  ElementMatrixRecords records(path, capacity);
  requireReadable(records);
  while (records.next()) {
    const fem::VolumeElement* element = recordElement(elements, records.elementNumber);
    // Skipped before the length check, because the expected length comes from the element.
    if (element == nullptr) continue;
    if (records.count != expected(element->elementType->no_nodes))
      utility::failRun("Failed to assemble matrix or RHS: the scratch file " + std::string(path) + " record " +
                       std::to_string(records.elementNumber) + " holds " + std::to_string(records.count) +
                       " values, not the " + std::to_string(expected(element->elementType->no_nodes)) +
                       " of its element (it was not written by this structural run)");
    visit(*element, records.values());
  }
  // The loop also ends when reading fails, so the state is checked again; otherwise a truncated
  // file would pass as a complete one.
  requireReadable(records);
  return true;
}

// Packed lower triangle with diagonal: 8 nodes give 24 rows and 24 * 25 / 2 = 300 values.
int stiffnessCount(int n) { return 3 * n * (3 * n + 1) / 2; }
int loadCount(int n) { return 3 * n; }

}  // namespace

bool forEachStiffnessRecord(fem::ElementSet* elements,
                            const std::function<void(const fem::VolumeElement&, const double*)>& visit) {
  return forEachRecord(ELEMENT_H_MATRICES_FILE, MAX_STIFFNESS_VALUES, elements, stiffnessCount, visit);
}

bool forEachCentrifugalRecord(fem::ElementSet* elements,
                              const std::function<void(const fem::VolumeElement&, const double*)>& visit) {
  // 81 values are the load vector of a 27-node element, 3 * 27.
  return forEachRecord(ELEMENT_RHS_STRUCTURAL_FILE, 81, elements, loadCount, visit);
}

}  // namespace matrix
