#pragma once
// The part of a sector's point loads that is antisymmetric about its
// middle ray. The cut constraints make a sector stand for the machine
// mirrored at its cuts: there a load's part symmetric about the middle ray
// repeats from copy to copy and its antisymmetric part changes sign, so
// the latter is the machine's load only where the machine's load does
// change sign from copy to copy.
#include <vector>

namespace motor_nvh {

struct PointLoad {
  int node_id = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double f[3] = {0.0, 0.0, 0.0};
};

struct LoadMirrorParts {
  double whole = 0.0;          // 2-norm of all the forces
  double antisymmetric = 0.0;  // 2-norm of their antisymmetric part
  int largest_node = 0;        // the node of its largest share, 0 when none
};

// Each force is compared with the mirror image of the force at its mirror
// point in the plane through (cx, cy) at polar angle `middle` (radians) and
// z: the node found there within `angleTolerance` (radians) at its radius,
// or, without one, no force. a(p) = (f(p) - M f(p')) / 2 over the loaded
// points and their mirror points.
LoadMirrorParts loadMirrorParts(const std::vector<PointLoad>& loads, double cx, double cy, double middle,
                                double angleTolerance);

}  // namespace motor_nvh
