// Boundary faces of a mesh: the surface elements matched to the volume faces
// they lie on, or else the volume faces that no second element shares.
#include <map>

#include "core/BoundaryFaceDetail.h"
#include "core/Mesh.h"
#include "core/SurfaceElementType.h"
#include "core/VolumeElementType.h"

namespace fem {

namespace {

using boundary_face_detail::computeFaceGeometry;
using boundary_face_detail::elementMaterialId;
using boundary_face_detail::keyCornerCount;
using boundary_face_detail::sortedVertexKey;

// Mean of the element's non-null nodes.
void elementCentroid(const Element& element, double* centroid) {
  centroid[0] = centroid[1] = centroid[2] = 0.0;
  int count = 0;
  for (const Node* node : element.nodes) {
    if (node == nullptr) continue;
    centroid[0] += node->x;
    centroid[1] += node->y;
    centroid[2] += node->z;
    ++count;
  }
  if (count > 0)
    for (int c = 0; c < 3; ++c) centroid[c] /= count;
}

std::vector<int> idsOf(Node* const* nodes, int m) {
  std::vector<int> ids;
  for (int j = 0; j < m; ++j)
    if (nodes[j] != nullptr) ids.push_back(nodes[j]->id);
  return ids;
}

// Corner count of a surface element's key, never beyond its node array.
int surfaceKeyCorners(const SurfaceElement& element) {
  const SurfaceElementType* type = element.surfaceType();
  const int n = type != nullptr ? keyCornerCount(type) : element.no_nodes();
  return n < element.no_nodes() ? n : element.no_nodes();
}

// One outward face of a volume element, as both face walks see it.
struct VolumeFace {
  const VolumeElement& element;
  int local_face_id;
  SurfaceElementType* type;
  Node* const* nodes;    // the face's nodes in outward order
  int corners;           // of them, the corners the key is made of
  const double* centre;  // the element's centroid
  std::vector<int>& key;
};

// Calls visit on every face of every volume element that has a type and a
// non-empty corner key, elements and faces in mesh order.
template <class Visit>
void forEachVolumeFace(const Mesh& mesh, Visit visit) {
  Node* buffer[9];
  for (const VolumeElement& element : mesh.elementSet->volumeElements) {
    const int faces = element.no_faces();
    if (faces == 0) continue;
    double centre[3];
    elementCentroid(element, centre);
    for (int j = 0; j < faces; ++j) {
      SurfaceElementType* type = element.setSurfaceNodes(buffer, j, VolumeElement::OUTWARD, 0);
      if (type == nullptr) continue;
      const int n = keyCornerCount(type);
      std::vector<int> key = sortedVertexKey(buffer, n);
      if (key.empty()) continue;
      visit(VolumeFace{element, j, type, buffer, n, centre, key});
    }
  }
}

}  // namespace

namespace boundary_face_detail {

VolumeFaceReferenceMap buildVolumeFaceReferenceMap(Mesh* mesh) {
  VolumeFaceReferenceMap map;
  if (mesh == nullptr || !mesh->elementSet) return map;
  forEachVolumeFace(*mesh, [&map](const VolumeFace& f) {
    VolumeFaceReference reference;
    reference.element_id = f.element.id;
    reference.local_face_id = f.local_face_id;
    reference.material_id = elementMaterialId(f.element);
    for (int c = 0; c < 3; ++c) reference.element_centroid[c] = f.centre[c];
    computeFaceGeometry(f.type, f.nodes, f.corners, f.centre, reference.centroid,
                        reference.normal, reference.area);
    reference.node_ids = idsOf(f.nodes, f.type->no_nodes);
    map[std::move(f.key)].push_back(std::move(reference));
  });
  return map;
}

std::vector<BoundaryFace> extractExplicitSurfaceFaces(Mesh* mesh) {
  std::vector<BoundaryFace> faces;
  if (mesh == nullptr || !mesh->elementSet || mesh->elementSet->surfaceElements.empty())
    return faces;

  double centre[3] = {0.0, 0.0, 0.0};
  if (mesh->nodeSet && mesh->nodeSet->nodes && mesh->nodeSet->no_nodes > 0) {
    const int count = mesh->nodeSet->no_nodes;
    for (int i = 0; i < count; ++i) {
      centre[0] += mesh->nodeSet->nodes[i].x;
      centre[1] += mesh->nodeSet->nodes[i].y;
      centre[2] += mesh->nodeSet->nodes[i].z;
    }
    for (double& c : centre) c /= count;
  }

  const VolumeFaceReferenceMap volumeFaces = buildVolumeFaceReferenceMap(mesh);
  for (const SurfaceElement& element : mesh->elementSet->surfaceElements) {
    if (element.elementType == nullptr || element.nodes.empty()) continue;
    SurfaceElementType* type = element.surfaceType();
    if (type != nullptr && element.no_nodes() < type->no_nodes) type = nullptr;  // short node array
    const int n = surfaceKeyCorners(element);
    if (n <= 1) continue;
    BoundaryFace face;
    face.face_id = static_cast<int>(faces.size()) + 1;
    face.boundary_group_id = face.material_id = elementMaterialId(element);
    face.node_ids = idsOf(element.nodes.data(), element.no_nodes());

    const auto found = volumeFaces.find(sortedVertexKey(element.nodes.data(), n));
    if (found != volumeFaces.end() && !found->second.empty()) {
      const VolumeFaceReference& first = found->second.front();
      face.parent_element_id = first.element_id;
      face.local_face_id = first.local_face_id;
      face.material_id = first.material_id;
      face.adjacent_element_count = static_cast<int>(found->second.size());
      face.area = first.area;
      for (int c = 0; c < 3; ++c) {
        face.centroid[c] = first.centroid[c];
        face.normal[c] = first.normal[c];
      }
    } else {
      computeFaceGeometry(type, element.nodes.data(), n, centre, face.centroid, face.normal,
                          face.area);
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

}  // namespace boundary_face_detail

std::vector<BoundaryFace> extractBoundaryFaces(Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return {};
  std::vector<BoundaryFace> explicitFaces = boundary_face_detail::extractExplicitSurfaceFaces(mesh);
  if (!explicitFaces.empty()) return explicitFaces;

  // Surface property of each surface element's corner set (a later element
  // replaces an earlier one).
  std::map<std::vector<int>, int> surfaceGroup;
  for (const SurfaceElement& element : mesh->elementSet->surfaceElements) {
    if (element.elementType == nullptr) continue;
    std::vector<int> key = sortedVertexKey(element.nodes.data(), surfaceKeyCorners(element));
    if (!key.empty()) surfaceGroup[std::move(key)] = elementMaterialId(element);
  }

  std::map<std::vector<int>, int> seen;
  std::map<std::vector<int>, BoundaryFace> open;
  forEachVolumeFace(*mesh, [&](const VolumeFace& f) {
    // A face met twice is interior; met a third time it stays dropped.
    if (++seen[f.key] > 1) {
      open.erase(f.key);
      return;
    }
    BoundaryFace face;
    face.parent_element_id = f.element.id;
    face.local_face_id = f.local_face_id;
    face.adjacent_element_count = 1;
    const auto group = surfaceGroup.find(f.key);
    face.boundary_group_id = group != surfaceGroup.end() ? group->second : 0;
    face.material_id = elementMaterialId(f.element);
    face.node_ids = idsOf(f.nodes, f.type->no_nodes);
    computeFaceGeometry(f.type, f.nodes, f.corners, f.centre, face.centroid, face.normal,
                        face.area);
    open.emplace(std::move(f.key), std::move(face));
  });

  std::vector<BoundaryFace> faces;
  faces.reserve(open.size());
  for (auto& entry : open) {
    entry.second.face_id = static_cast<int>(faces.size()) + 1;
    faces.push_back(std::move(entry.second));
  }
  return faces;
}

}  // namespace fem
