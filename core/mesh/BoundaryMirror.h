#pragma once
// Whether a model's boundary is its own mirror image in a plane through an
// axis parallel to z: every boundary node, mirrored, must fall on the
// boundary. A mirrored node of a curved edge falls on the curve, which the
// mesh draws as chords, so each boundary piece is allowed the sag of its
// chords (the curvature its mid-side nodes show, or the turn to its
// neighbours spread over its length) besides the given angular tolerance.
namespace fem {

class Mesh;

struct MirrorMismatch {
  bool found = false;
  int node_id = 0;
  double point[3] = {0.0, 0.0, 0.0};   // the node
  double image[3] = {0.0, 0.0, 0.0};   // its mirror image
  double distance = 0.0;               // from the image to the nearest boundary piece
  double allowance = 0.0;              // what that piece allows there
};

// The boundary node whose mirror image lies farthest beyond its allowance
// off the boundary, in the plane through (cx, cy) at polar angle `angle`
// (radians) and the z direction; `found` false when every image lies on
// the boundary within the tolerance (radians, at the image's radius about
// (cx, cy)) and the sag of the chords there.
MirrorMismatch boundaryMirrorMismatch(Mesh& mesh, double cx, double cy, double angle, double angleTolerance);

}  // namespace fem
