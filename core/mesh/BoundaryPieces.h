#pragma once
// The pieces of a model's boundary that hold some of its nodes, each with
// all its nodes and the direction it faces: the unshared faces of the
// volume elements or, in a model of surface elements alone (a plane model),
// the unshared edges of those elements, facing along the element's plane.
// A cyclic sector's cut sides are judged by them.
#include <set>
#include <vector>

namespace fem {

class Mesh;

struct BoundaryPiece {
  int element_id = 0;         // the element the face or edge belongs to
  bool edge = false;          // an edge of a surface element, not a volume face
  std::vector<int> node_ids;  // corners, then the other nodes on it
  double centroid[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};  // unit; zero when the piece is degenerate
};

// The pieces that hold at least one of `nodeIds`, in element order. A mesh
// with volume elements gives their faces (its surface elements lie on
// them); one without gives the edges of its surface elements of three or
// more corners.
std::vector<BoundaryPiece> boundaryPiecesHolding(Mesh& mesh, const std::set<int>& nodeIds);

}  // namespace fem
