#include "core/mesh/VolumeLoadShareTable.h"

#include <functional>

#include "core/mesh/VolumeElement.h"

namespace fem {

long VolumeLoadShareTable::find(const VolumeElement& element, const void* rule) const {
  // std::less orders unrelated pointers too: an element of another array is
  // simply outside the range.
  const std::less<const VolumeElement*> before;
  if (count == 0 || before(&element, elements) || !before(&element, elements + count)) return -1;
  const std::size_t e = static_cast<std::size_t>(&element - elements);
  if (types[e] != element.elementType || rules[e] != rule) return -1;
  return static_cast<long>(e);
}

}  // namespace fem
