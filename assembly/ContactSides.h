#pragma once
// The side of a master face that faces the slave. A face knows it from its
// own body: the normal points out of the element the face bounds. A face
// without a body (a rigid surface) turns towards the bodies the slave
// surface bounds. The slave surface's own nodes never decide: in flat
// contact they lie on the master face, where every side test is zero.
#include <map>
#include <set>
#include <vector>

#include "assembly/ContactGeometry.h"
#include "core/mesh/BoundaryFace.h"

namespace fem {
class Element;
class Mesh;
}

namespace contact {
namespace detail {

struct FaceBody {
  const fem::Element* element = nullptr;
  Vec3 centroid;  // of the element's nodes, in the mesh's coordinates
};

struct MasterSides {
  std::map<int, Vec3> outward;  // face id -> a direction out of the face's own body
  Vec3 slaveSide;               // where a face without a body turns its normal
};

// The element each face bounds: its parent volume element, or for a line
// face of a plane model (2 nodes, or 3 when lineFaces holds its id) a plane
// element that has the line's end nodes. Keyed by face id; faces without
// such an element are absent.
std::map<int, FaceBody> faceBodies(fem::Mesh* mesh, const std::vector<const fem::BoundaryFace*>& faces,
                                   const std::set<int>& lineFaces);

// The sides of a pair's master faces. The slave side is the mean centroid
// of the slave faces' bodies; only when none of them has a body, the mean
// of fallbackSlaveCentroid (the slave nodes) stands in.
MasterSides findMasterSides(fem::Mesh* mesh, const std::vector<const fem::BoundaryFace*>& slaveFaces,
                            const std::vector<const fem::BoundaryFace*>& masterFaces,
                            const Vec3& fallbackSlaveCentroid, const std::set<int>& lineFaces);

// The normal turned, when needed, to point away from the face's own body,
// or else towards the slave side as seen from the face's centroid.
Vec3 orientTowardsSlave(const Vec3& normal, const fem::BoundaryFace& face, const MasterSides& sides);

}  // namespace detail
}  // namespace contact
