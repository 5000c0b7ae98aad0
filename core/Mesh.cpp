#include "core/Mesh.h"

#include "core/Conditions.h"

namespace fem {

Mesh::~Mesh() {
  // The record must not keep pointing at a mesh that is gone.
  if (conditions.mesh == this) conditions.mesh = nullptr;
}

}  // namespace fem
