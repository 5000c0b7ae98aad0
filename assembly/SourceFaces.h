#pragma once
// The faces a heat-flux or film-coefficient source acts on: the surface
// elements of its property number, or, when none has it, the mesh's boundary
// faces of that boundary group, taken as faces of their parent volume
// elements. Each face comes with its nodes for the face integrals of
// assembly/FaceMatrix.h.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "assembly/FaceMatrix.h"
#include "core/mesh/BoundaryFace.h"

namespace fem {
class Element;
class Mesh;
class Node;
class VolumeElement;
}  // namespace fem

namespace matrix {

// The property id of an element: its bound material's id, else the number read.
int elementPropertyId(const fem::Element& element);

class SourceFaces {
 public:
  // A face: its n nodes (some possibly null) in the order of its type.
  using Visitor = std::function<void(fem::Node* const* nodes, int n)>;

  explicit SourceFaces(fem::Mesh* mesh);
  // Visits the surface elements with this property id; when there are none,
  // the boundary faces of this group. Returns the number of faces visited.
  int visit(int propertyNumber, const Visitor& visitor);

 private:
  int visitBoundaryFaces(int propertyNumber, const Visitor& visitor);

  fem::Mesh* mesh;
  std::shared_ptr<const std::vector<fem::BoundaryFace>> faces;  // the mesh's own, once asked for
  std::map<int, const fem::VolumeElement*> elementsById;
};

}  // namespace matrix
