#pragma once
// The faces a heat-flux or film-coefficient source acts on: the surface
// elements of its property number, or, when none has it, the mesh's boundary
// faces of that boundary group, taken as faces of their parent volume
// elements. Also the face integrals both assemblies need.
#include <functional>
#include <map>
#include <vector>

#include "core/mesh/BoundaryFace.h"

namespace fem {
class Element;
class ElementType;
class Mesh;
class Node;
class VolumeElement;
}  // namespace fem

namespace matrix {

// Largest face (9 nodes).
constexpr int MAX_FACE_NODES = 9;

// The property id of an element: its bound material's id, else the number read.
int elementPropertyId(const fem::Element& element);

// M[i][j] = sum over the face's Gauss points of (weight |J|) N_i N_j, row-major
// n x n; zero when the face cannot be integrated. Returns the face area.
double integrateFaceMatrix(const fem::ElementType* type, fem::Node* const* nodes, int n,
                           const double* reference, double* M);
// w[i] = sum of (weight |J|) N_i; zero when the face cannot be integrated.
// Returns the face area (0 then).
double integrateFaceShapes(const fem::ElementType* type, fem::Node* const* nodes, int n,
                           const double* reference, double* w);

class SourceFaces {
 public:
  // A face: its type, its n nodes (some possibly null) and the outward
  // normal to orient it by (null for surface elements).
  using Visitor = std::function<void(const fem::ElementType* type, fem::Node* const* nodes, int n,
                                     const double* reference)>;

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
