/*
 * Turns a traction on a surface group into nodal forces. The constructor collects the boundary
 * faces and indexes the volume elements by id; integrate then walks the faces of one group,
 * evaluates the traction at each integration point and passes the weighted shares to the visitor.
 * The traction is a function of the point, so constant tractions and pressures share the same
 * loop.
 */
#include "assembly/StructuralSurfaceLoads.h"

#include "core/elements/SurfaceElementType.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/SurfaceIntegrationPoint.h"

namespace matrix {

// The map keeps pointers into the mesh's element set, so the mesh must outlive this object and its
// volume elements must not move meanwhile.
StructuralSurfaceLoads::StructuralSurfaceLoads(fem::Mesh* mesh) : faces(fem::extractBoundaryFaces(mesh)) {
  if (mesh != nullptr && mesh->elementSet)
    for (fem::VolumeElement& element : mesh->elementSet->volumeElements) parents[element.id] = &element;
}

SurfaceLoadSum StructuralSurfaceLoads::integrate(int group, const Traction& traction, const Visit& visit) const {
  SurfaceLoadSum sum;
  std::vector<fem::SurfaceIntegrationPoint> points;
  for (const fem::BoundaryFace& face : faces) {
    if (face.boundary_group_id != group) continue;
    const auto parent = face.parent_element_id != 0 ? parents.find(face.parent_element_id) : parents.end();
    fem::Node* nodes[9] = {};
    const fem::SurfaceElementType* type =
        parent != parents.end()
            ? parent->second->setSurfaceNodes(nodes, face.local_face_id, fem::VolumeElement::OUTWARD, 0)
            : nullptr;
    // A face without a known parent, or whose points cannot be computed, counts as dropped, which
    // keeps it apart from a group that matches no face at all.
    if (type == nullptr || !fem::compute_surface_integration_points(type, nodes, points, face.normal)) {
      ++sum.dropped;
      continue;
    }
    ++sum.matched;
    for (const fem::SurfaceIntegrationPoint& point : points) {
      double t[3];
      traction(point, t);
      for (int i = 0; i < type->no_nodes; ++i) {
        // With weight 0.5, shape value 0.25 and t[2] = -8, the node receives 0.125 * -8 = -1 in z.
        const double w = point.weight * point.shape_values[i];
        for (int k = 0; k < 3; ++k) {
          visit(nodes[i], k, w * t[k]);
          // The total also includes shares the visitor cannot place, such as those on given
          // components.
          sum.total[k] += w * t[k];
        }
      }
    }
  }
  return sum;
}

StructuralSurfaceLoads::Traction StructuralSurfaceLoads::constantTraction(double tx, double ty, double tz) {
  return [tx, ty, tz](const fem::SurfaceIntegrationPoint&, double* t) {
    t[0] = tx;
    t[1] = ty;
    t[2] = tz;
  };
}

StructuralSurfaceLoads::Traction StructuralSurfaceLoads::pressure(double p) {
  return [p](const fem::SurfaceIntegrationPoint& point, double* t) {
    // Positive pressure acts against the normal: p = 5 on normal (0, 0, 1) gives t[2] = -5.
    for (int k = 0; k < 3; ++k) t[k] = -p * point.normal[k];
  };
}

void logDroppedSurfaceLoad(const char* kind, int group, int dropped) {
  if (dropped > 0)
    utility::Checker::printCheck(
        "%s SMAT=%d: %d boundary faces dropped, they have no parent volume element to carry the load\n", kind,
        group, dropped);
}

}  // namespace matrix
