#pragma once
#include <vector>

namespace fem {

class Node;

// a x + b y + c z + d = 0, with a value carried along.
struct Plane {
  Plane() = default;
  Plane(const double* abc, double planeD, double planeValue) { setPlane(abc, planeD, planeValue); }
  void setPlane(const double* abc, double planeD, double planeValue);

  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;
  double value = 0.0;
};

// A list of planes for the on-plane test of mesh preparation. A point lies on
// a plane when (a x + b y + c z + d)^2 is below the record's
// distance_judge_squared; the coefficients are used unnormalised.
class PlaneSet {
 public:
  int no_planes() const { return static_cast<int>(planes.size()); }

  // Whether any of the first n nodes lies on a plane of the set (compiled
  // with the mesh, in core/mesh/RecordsOnMesh.cpp).
  bool checkNodesOnPlaneSet(Node* const* nodes, int n) const;
  bool checkPointOnPlane(const double* point, const Plane* plane) const;
  void initializePlaneType() { planeType = 0; }

  int planeType = 0;
  std::vector<Plane> planes;
};

}  // namespace fem
