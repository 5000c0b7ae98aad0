/*
 * Decides which way each master face's normal should point. faceBodies matches faces to the
 * elements they bound, findMasterSides calls it for master and slave faces and condenses the
 * result into a MasterSides, and orientTowardsSlave then only reads that to flip or keep a normal.
 * So findMasterSides has to run for a pair before any of its normals is turned. Faces are
 * identified by face_id throughout.
 */
#include "assembly/ContactSides.h"

#include <unordered_map>

#include "assembly/StructuralModel.h"
#include "core/mesh/Mesh.h"

namespace contact {
namespace detail {

namespace {

// Plain mean of the node coordinates, so a node listed twice weighs double. Null nodes are
// skipped, and an element without nodes yields the zero sum, which avoids dividing by zero.
FaceBody bodyOf(const fem::Element& element) {
  Vec3 sum;
  int count = 0;
  for (const fem::Node* node : element.nodes) {
    if (node == nullptr) continue;
    sum = sum + Vec3{node->x, node->y, node->z};
    ++count;
  }
  return {&element, count > 0 ? (1.0 / count) * sum : sum};
}

bool hasVolumeParent(const fem::BoundaryFace& face) { return face.parent_element_id > 0; }

bool isLineFace(const fem::BoundaryFace& face, const std::set<int>& lineFaces) {
  return !hasVolumeParent(face) &&
         (face.node_ids.size() == 2 || (face.node_ids.size() == 3 && lineFaces.count(face.face_id) > 0));
}

bool holds(const fem::Element& element, int id) {
  for (const fem::Node* node : element.nodes)
    if (node != nullptr && node->id == id) return true;
  return false;
}

Vec3 centroidOf(const fem::BoundaryFace& face) { return {face.centroid[0], face.centroid[1], face.centroid[2]}; }

}  // namespace

std::map<int, FaceBody> faceBodies(fem::Mesh* mesh, const std::vector<const fem::BoundaryFace*>& faces,
                                   const std::set<int>& lineFaces) {
  std::map<int, FaceBody> bodies;
  if (mesh == nullptr || !mesh->elementSet) return bodies;
  // Indexing the faces first lets one pass over the elements serve them all. A face that fits
  // neither index gets no body.
  std::unordered_map<int, std::vector<const fem::BoundaryFace*>> byParent, lineByFirstNode;
  for (const fem::BoundaryFace* face : faces) {
    if (hasVolumeParent(*face))
      byParent[face->parent_element_id].push_back(face);
    else if (isLineFace(*face, lineFaces))
      lineByFirstNode[face->node_ids.front()].push_back(face);
  }
  if (!byParent.empty())
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
      const auto it = byParent.find(element.id);
      if (it == byParent.end()) continue;
      const FaceBody body = bodyOf(element);
      // emplace keeps the first entry, so a face id seen again does not replace its body.
      for (const fem::BoundaryFace* face : it->second) bodies.emplace(face->face_id, body);
    }
  // A line's end nodes are its first and last ids; the mid node of a
  // quadratic edge sits between them.
  if (!lineByFirstNode.empty())
    for (const fem::SurfaceElement& element : mesh->elementSet->surfaceElements) {
      if (!matrix::isPlaneElement(element)) continue;
      for (const fem::Node* node : element.nodes) {
        if (node == nullptr) continue;
        const auto it = lineByFirstNode.find(node->id);
        if (it == lineByFirstNode.end()) continue;
        // A line with ids {4, 9, 5} is found under node 4 and accepted only if the element also
        // holds 5. Where two plane elements share the line, the first in surfaceElements order
        // wins.
        for (const fem::BoundaryFace* face : it->second)
          if (holds(element, face->node_ids.back())) bodies.emplace(face->face_id, bodyOf(element));
      }
    }
  return bodies;
}

MasterSides findMasterSides(fem::Mesh* mesh, const std::vector<const fem::BoundaryFace*>& slaveFaces,
                            const std::vector<const fem::BoundaryFace*>& masterFaces,
                            const Vec3& fallbackSlaveCentroid, const std::set<int>& lineFaces) {
  MasterSides sides;
  std::map<int, const fem::BoundaryFace*> masters;
  for (const fem::BoundaryFace* face : masterFaces) masters.emplace(face->face_id, face);
  for (const auto& [id, body] : faceBodies(mesh, masterFaces, lineFaces)) {
    const fem::BoundaryFace& face = *masters.at(id);
    // A volume face's normal already points out of its element.
    sides.outward[id] = hasVolumeParent(face) ? Vec3{face.normal[0], face.normal[1], face.normal[2]}
                                              : centroidOf(face) - body.centroid;
  }
  // Every slave body counts once, however many of its faces are slaves.
  std::map<const fem::Element*, Vec3> slaveBodies;
  // Keyed by element address: with three faces on a body at x = 0 and one on a body at x = 4, the
  // mean is 2, not 1.
  for (const auto& entry : faceBodies(mesh, slaveFaces, lineFaces))
    slaveBodies.emplace(entry.second.element, entry.second.centroid);
  if (slaveBodies.empty()) {
    sides.slaveSide = fallbackSlaveCentroid;
    return sides;
  }
  Vec3 sum;
  for (const auto& entry : slaveBodies) sum = sum + entry.second;
  sides.slaveSide = (1.0 / static_cast<double>(slaveBodies.size())) * sum;
  return sides;
}

Vec3 orientTowardsSlave(const Vec3& normal, const fem::BoundaryFace& face, const MasterSides& sides) {
  const auto it = sides.outward.find(face.face_id);
  const Vec3 towards = it != sides.outward.end() ? it->second : sides.slaveSide - centroidOf(face);
  // Normal (0,0,1) with towards (0,0,-2) gives -2 and is reversed. A dot product of exactly zero
  // leaves the normal as it came.
  return dot(normal, towards) < 0.0 ? -1.0 * normal : normal;
}

}  // namespace detail
}  // namespace contact
