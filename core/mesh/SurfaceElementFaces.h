#pragma once
// Whether a surface element is a face of a volume element: the face's nodes,
// listed as the face lists them up to the corner it starts from and the way
// round it goes (its corners round the face, each mid-side node on the edge
// the face puts it on). A condition on a surface element acts on the body
// through such a face; an element that is none (mid-side nodes listed after
// the corners as another program orders them, a quadrilateral across the
// body, four times one node) would be integrated over a shape the mesh does
// not have.
//
// A node listed twice in a row counts once: the triangle a b c is the face
// a c c b of a wedge written as a hexahedron, and the other way round.
#include <cstddef>
#include <vector>

namespace fem {

class Mesh;

enum class FaceFit {
  FACE,       // a face of a volume element
  REORDERED,  // a face's nodes, in an order the face does not have
  NO_FACE,    // no face has its nodes
};

struct SurfaceElementFace {
  FaceFit fit = FaceFit::NO_FACE;
  // The face of that fit (FACE, REORDERED), or for NO_FACE a face with the
  // element's corners and other nodes besides (0 and -1 when there is none).
  int volumeElementId = 0;
  int localFace = -1;  // 0-based
};

// One verdict for each surface element named in `surfacePositions`
// (positions in the mesh's surface-element array), in that order. The
// elements are sorted once by their nodes and by their corners, and every
// volume face is looked up among them: the cost grows as the faces times
// log(elements asked about).
std::vector<SurfaceElementFace> findSurfaceElementFaces(const Mesh& mesh,
                                                        const std::vector<std::size_t>& surfacePositions);

}  // namespace fem
