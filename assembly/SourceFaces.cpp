/*
 * Hands the faces of one source to a visitor, one call per face with its node pointers and node
 * count. Surface elements are tried first; boundary faces are used only when no surface element
 * matched, so one call never mixes the two kinds. The boundary face list and the element lookup
 * are built on the first such fallback and kept in the object for later calls.
 */
#include "assembly/SourceFaces.h"

#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/VolumeElement.h"

namespace matrix {

// materialAssigned decides which number counts: an element read with number 7 and not yet assigned
// gives 7, an assigned one gives its material's id, and an assigned one with a null material gives
// 0.
int elementPropertyId(const fem::Element& element) {
  if (!element.materialAssigned) return element.materialNumber;
  return element.materialProperty != nullptr ? element.materialProperty->id : 0;
}

SourceFaces::SourceFaces(fem::Mesh* runMesh) : mesh(runMesh) {}

int SourceFaces::visit(int propertyNumber, const Visitor& visitor) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements == nullptr) return 0;
  int matched = 0;
  for (const fem::SurfaceElement& element : elements->surfaceElements) {
    const fem::ElementType* type = element.elementType;
    if (elementPropertyId(element) != propertyNumber || type == nullptr || type->no_nodes <= 0) continue;
    const int n = type->no_nodes < MAX_FACE_NODES ? type->no_nodes : MAX_FACE_NODES;
    // A short node list is padded with nulls, which contribute nothing.
    fem::Node* nodes[MAX_FACE_NODES] = {};
    for (int i = 0; i < n && i < element.no_nodes(); ++i) nodes[i] = element.nodes[i];
    visitor(nodes, n);
    ++matched;
  }
  if (matched > 0) return matched;
  return visitBoundaryFaces(propertyNumber, visitor);
}

int SourceFaces::visitBoundaryFaces(int propertyNumber, const Visitor& visitor) {
  if (faces == nullptr) {
    faces = fem::boundaryFacesOf(mesh);
    // The map stores the addresses of these elements, so they must stay in place for as long as
    // this object is used.
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
      elementsById[element.id] = &element;
  }
  int matched = 0;
  for (const fem::BoundaryFace& face : *faces) {
    if (face.boundary_group_id != propertyNumber || face.local_face_id < 0) continue;
    const auto parent = elementsById.find(face.parent_element_id);
    if (parent == elementsById.end()) continue;
    fem::Node* nodes[MAX_FACE_NODES] = {};
    const fem::SurfaceElementType* type =
        parent->second->setSurfaceNodes(nodes, face.local_face_id, fem::VolumeElement::OUTWARD, 0);
    if (type == nullptr) continue;
    visitor(nodes, type->no_nodes);
    ++matched;
  }
  return matched;
}

}  // namespace matrix
