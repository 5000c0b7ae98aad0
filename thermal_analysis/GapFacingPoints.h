#pragma once
// The integration points of one source face of a gap that face the target
// surface: each with its place p(x) on the target face its radius meets.
// The radius pairs places of equal angle about the z axis and height, so
// the part of the source face that a target face lies over is its
// footprint cut along that target face's edges in the angle x height
// chart: the target field is smooth on each such piece, and a rule of the
// face's order integrates the piece as the face's own rule integrates a
// face of a matching mesh. Where the radius meets no target face the
// source face faces nothing, and that part of it is not coupled.
#include <array>
#include <vector>

#include "thermal_analysis/GapSurfaceProjection.h"

namespace thermal_analysis {

struct GapPoint {
  double Ns[9];       // the source face's shape values at x
  int target;         // the target face p(x) lies on
  double Nt[9];       // that face's shape values at p(x)
  double weight;      // of the source face's area
  double distance;    // |x - p(x)|, along the radius
};

struct GapFacing {
  std::vector<GapPoint> points;
  double area = 0.0;     // the source face's area, by its own rule
  double coupled = 0.0;  // the points' weights: the part that faces a target face
  // The part that faces none (0 when the pieces cover the face).
  double uncoupled = 0.0;
};

// What one face's cover keeps for the next: a polygon of a local frame or
// of the angle x height chart, one per target face the source face meets.
struct GapFacingScratch {
  using Polygon = std::vector<std::array<double, 2>>;
  struct Piece {
    int target = -1;
    Polygon corners;       // in the source face's frame
    double lo[2], hi[2];   // its bounding box there
  };
  std::vector<int> near;
  std::vector<Piece> pieces;
  Polygon chart, clipped;
  // The places of the target faces' boundaries met so far (a target face
  // lies near several source faces): angle about the z axis, height, and
  // whether the place is off the axis; per target face the first of its
  // places, -1 before it is met. They belong to one target surface.
  struct BoundaryPlace {
    double angle, z;
    bool offAxis;
  };
  const GapTargetSurface* boundaryTargets = nullptr;
  std::vector<int> boundaryStart;
  std::vector<BoundaryPlace> boundaryPlaces;
};

void facingPoints(const GapFace& source, const GapTargetSurface& targets, GapFacing& out,
                  GapFacingScratch& scratch);

}  // namespace thermal_analysis
