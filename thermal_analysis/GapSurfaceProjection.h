#pragma once
// The faces of one side of an air gap as a surface that points of the other
// side are projected onto: along the radius about the z axis (the gap
// pairings' cylindrical_z frame), so a point takes the target place at its
// own angle and height. Two meshes that share their places around and along
// the axis (rings meshed node for node) thus meet at equal local
// coordinates, and turning the model about the axis changes nothing.
// Candidate faces come from the angle x height grid, so a projection costs
// the same whatever the surface's size.
#include <vector>

#include "core/config/ThermalSurfaceGroup.h"
#include "thermal_analysis/GapAngleHeightGrid.h"

namespace fem {
class Node;
class NodeSet;
class SurfaceElementType;
}  // namespace fem

namespace thermal_analysis {

// A face with its nodes and local frame: quadrilateral (xi, eta in [-1, 1])
// or triangle (xi, eta >= 0, xi + eta <= 1), of the face type every face
// integral takes for its node count (matrix::faceTypeOf).
struct GapFace {
  int nodeCount = 0;
  const fem::Node* nodes[9] = {};
  const fem::SurfaceElementType* type = nullptr;  // its Gauss rule integrates the face
  bool triangle = false;
  bool valid = false;  // a face type of its node count and every node found

  // Position and tangents at (xi, eta); false for an invalid face. With an
  // origin, the position is taken from it (summed from node offsets, so its
  // rounding is that of the face's size, not of its distance from 0).
  bool place(double xi, double eta, double* N, double x[3], double dXi[3], double dEta[3],
             const double* origin = nullptr) const;
  bool inside(double xi, double eta, double slack) const;
};

GapFace gapFaceOf(const config::ThermalSurfaceFace& face, const fem::NodeSet& nodes);

// Where the radius through a point meets a face.
struct GapProjection {
  int face = -1;  // index in the target list; -1 when the radius meets none
  double xi = 0.0, eta = 0.0;
  double N[9] = {};           // the target face's shape values there
  double point[3] = {};       // p(x)
  double distance = 0.0;      // |x - p(x)|
};

// Solves X(xi, eta) = x + t d for the face, d the radial direction at x;
// false when the iteration does not settle (face along the ray).
bool projectOntoFace(const GapFace& face, const double x[3], double& xi, double& eta, double& t);

class GapTargetSurface {
 public:
  GapTargetSurface(const std::vector<config::ThermalSurfaceFace>& faces, const fem::NodeSet& nodes);

  const GapFace& face(int index) const { return faces[static_cast<std::size_t>(index)]; }
  int size() const { return static_cast<int>(faces.size()); }

  // The target face the radius through x meets nearest to x (the lower
  // index on a tie, as where two faces share an edge); face -1 when it
  // meets none. `only` >= 0 restricts the search to that face.
  GapProjection project(const double x[3], int only = -1) const;
  // The faces whose span may overlap the box, ascending.
  void facesNear(const AngleHeightBox& box, std::vector<int>& out) const;

 private:
  std::vector<GapFace> faces;
  GapAngleHeightGrid grid;
};

}  // namespace thermal_analysis
