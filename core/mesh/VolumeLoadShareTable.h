#pragma once
// The volume-load shares of every volume element of a prepared mesh, kept
// with the mesh as its derived data: the right-hand side and each
// heat report need the same shares, and integrating them over every Gauss
// point again for each user cost more than the element matrices.
#include <cstddef>
#include <vector>

#include "core/mesh/Mesh.h"

namespace fem {

class ElementType;

struct VolumeLoadShareTable : Mesh::DerivedData {
  // The volume-element array the table was computed for and its length: an
  // element elsewhere (another mesh, a copy, a reallocated array) is not in
  // the table.
  const VolumeElement* elements = nullptr;
  std::size_t count = 0;
  // Element e owns shares[start[e] .. start[e + 1]), computed for the type
  // types[e] and that type's Gauss rule rules[e]; an element whose type or
  // rule differs now is not in the table either.
  std::vector<std::size_t> start;
  std::vector<const ElementType*> types;
  std::vector<const void*> rules;
  std::vector<double> shares;

  // Position of the element in the table, or -1 when it is not there.
  long find(const VolumeElement& element, const void* rule) const;
};

}  // namespace fem
