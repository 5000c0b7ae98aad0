#pragma once
// The face index and face geometry behind the boundary-face extraction; the
// interface split and surface classification use the index directly.
#include <cstddef>
#include <map>
#include <vector>

#include "core/mesh/BoundaryFace.h"

namespace fem {

class Element;
class Mesh;
class Node;
class SurfaceElementType;

namespace boundary_face_detail {

// One face of one volume element.
struct VolumeFaceReference {
  int element_id = 0;
  int local_face_id = 0;
  int material_id = 0;
  double element_centroid[3] = {0.0, 0.0, 0.0};
  double area = 0.0;
  double centroid[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};
  std::vector<int> node_ids;  // all face nodes in outward order
};

using VolumeFaceReferenceMap = std::map<std::vector<int>, std::vector<VolumeFaceReference>>;

// Ids of the non-null nodes among the first n, ascending, each once: equal
// for two faces with the same corners whatever their orientation, and for a
// triangle and the collapsed quadrilateral (a b c c) that stands for it.
std::vector<int> sortedVertexKey(Node* const* nodes, int n);

// A face has at least three distinct corners: the side of a wedge written
// as a hexahedron (c f f c) collapses to an edge, which bounds nothing.
constexpr std::size_t kFaceCorners = 3;

// Corners that make a face's key: the type's corner count, or its node count
// when that is not positive.
int keyCornerCount(const SurfaceElementType* type);

// Property id of the bound property (0 when the pointer is null), or the
// element's number when it is not bound.
int elementMaterialId(const Element& element);

// Every volume-element face by sorted corner key; references in element
// order, then face order.
VolumeFaceReferenceMap buildVolumeFaceReferenceMap(Mesh* mesh);

// A volume face by its place in the mesh: index in the volume-element array
// and local face index.
struct VolumeFaceSlot {
  int element_index = 0;
  int local_face_id = 0;
};

// The faces of buildVolumeFaceReferenceMap grouped by key, in the same
// order (keys ascending; in a group, elements then faces in mesh order),
// as positions only: one sort over all faces, no geometry. For callers that
// need the geometry of a few faces (describeVolumeFaceReference).
std::vector<std::vector<VolumeFaceSlot>> groupVolumeFacesByKey(Mesh* mesh);

// The groups of groupVolumeFacesByKey that hold one face, in the same
// order, without making the others: the faces of one element only.
std::vector<VolumeFaceSlot> unpairedVolumeFaces(Mesh* mesh);

// The reference of one face, equal to the one buildVolumeFaceReferenceMap makes.
VolumeFaceReference describeVolumeFaceReference(Mesh* mesh, const VolumeFaceSlot& slot);

// Faces made from the surface elements, each matched to the volume face it
// lies on when there is one.
// Empty when the mesh has no surface elements.
std::vector<BoundaryFace> extractExplicitSurfaceFaces(Mesh* mesh);

// Area, area centroid and unit normal of a face with n corners, the normal
// turned away from the reference point. Zero results when the face is
// degenerate.
void computeFaceGeometry(SurfaceElementType* type, Node* const* nodes, int n,
                         const double* reference, double* centroid, double* normal, double& area);

}  // namespace boundary_face_detail
}  // namespace fem
