#pragma once
// Elements of one array by id, for the reports that find a face's parent
// element by its id. One flat table and one id index over the array: a
// node-based hash map would cost an allocation (and a free) per element
// each time a report builds it.
#include <cstddef>
#include <utility>
#include <vector>

#include "core/mesh/IdIndex.h"

namespace fem {

// Element is the element class, const where the lookups only read. Looked
// up like a map: find(id)->second is the element, find(id) == end() when no
// element has the id. A repeated id gives the later element of the array.
template <typename Element>
class ElementsById {
 public:
  using value_type = std::pair<const int, Element*>;
  using const_iterator = const value_type*;

  ElementsById() = default;

  // The array is not copied: it must outlive the lookups.
  template <typename Array>
  explicit ElementsById(Array& elements) {
    const std::size_t count = elements.size();
    entries_.reserve(count);
    std::vector<int> ids;
    ids.reserve(count);
    // Listed from the back, so that the index's first position of an id is
    // its last element.
    for (std::size_t k = count; k-- > 0;) {
      Element* element = &elements[k];
      entries_.emplace_back(element->id, element);
      ids.push_back(element->id);
    }
    index_ = IdIndex(ids.data(), static_cast<int>(ids.size()));
  }

  const_iterator find(int id) const {
    const int at = index_.find(id);
    return at < 0 ? end() : entries_.data() + at;
  }
  const_iterator end() const { return nullptr; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<value_type> entries_;
  IdIndex index_;
};

}  // namespace fem
