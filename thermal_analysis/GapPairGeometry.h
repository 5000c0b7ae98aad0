#pragma once
// How far apart two faces of a gap lie about the z axis, and whether a
// pairing's limits accept them: the one measure that the search for the
// nearest target and the rows of the pairing file both use.
#include <cmath>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"
#include "linalg/CircleAngle.h"

namespace thermal_analysis {

// A face's position about the z axis, taken once per face.
struct PlacedFace {
  double x, y, z, r, theta, nx, ny, nz;
};

inline PlacedFace placeFace(const config::ThermalSurfaceFace& f) {
  return {f.centroidX, f.centroidY, f.centroidZ, std::sqrt(f.centroidX * f.centroidX + f.centroidY * f.centroidY),
          std::atan2(f.centroidY, f.centroidX), f.normalX, f.normalY, f.normalZ};
}

struct PairGeometry {
  double deltaR, deltaTheta, arc, deltaZ, normalDot, score;
};

inline PairGeometry measurePair(const PlacedFace& s, const PlacedFace& t) {
  PairGeometry g;
  g.deltaR = s.r - t.r;
  const double dt = s.theta - t.theta;
  g.deltaTheta = std::isfinite(dt) ? math::signedAngle(dt) : dt;
  g.arc = std::fabs(dt) * (s.r + t.r) / 2.0;
  g.deltaZ = s.z - t.z;
  g.normalDot = s.nx * t.nx + s.ny * t.ny + s.nz * t.nz;
  g.score = g.arc + (std::fabs(g.deltaZ) + std::fabs(g.deltaR));
  return g;
}

inline bool pairAccepted(const config::GapPairingDiagnosticSpec& p, const PairGeometry& g) {
  if (p.has_normal_dot_max && g.normalDot > p.normal_dot_max) return false;
  if (p.max_gap_distance > 0.0 && !(std::fabs(g.deltaR) <= p.max_gap_distance)) return false;
  if (p.max_theta_distance > 0.0 && !(std::fabs(g.deltaTheta) <= p.max_theta_distance)) return false;
  if (p.max_z_distance > 0.0 && !(std::fabs(g.deltaZ) <= p.max_z_distance)) return false;
  if (p.require_opposite_normals && !(g.normalDot < 0.0)) return false;
  return true;
}

}  // namespace thermal_analysis
