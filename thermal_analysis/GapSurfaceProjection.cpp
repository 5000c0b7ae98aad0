// Newton on (xi, eta, t) for X(xi, eta) - x - t d = 0 converges in a few
// steps on every face family (bilinear and quadratic maps); a point counts
// as on a face within a slack far below any mesh's local scale, so a point
// on an edge shared by two faces lands on one of them and both give it the
// same target field.
#include "thermal_analysis/GapSurfaceProjection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "assembly/FaceMatrix.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/SurfaceShapeFunctions.h"
#include "core/mesh/NodeSet.h"
#include "linalg/CircleAngle.h"

namespace thermal_analysis {

namespace {

constexpr double kInsideSlack = 1e-9;  // local coordinates

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double det3(const double* a, const double* b, const double* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

}  // namespace

bool GapFace::place(double xi, double eta, double* N, double x[3], double dXi[3], double dEta[3],
                    const double* origin) const {
  for (int c = 0; c < 3; ++c) x[c] = dXi[c] = dEta[c] = 0.0;
  if (!valid) return false;
  double dN[9][2];
  if (!fem::surfaceShapeFunctions(nodeCount, xi, eta, N, dN)) return false;
  for (int i = 0; i < nodeCount; ++i) {
    double p[3] = {nodes[i]->x, nodes[i]->y, nodes[i]->z};
    if (origin != nullptr)
      for (int c = 0; c < 3; ++c) p[c] -= origin[c];
    for (int c = 0; c < 3; ++c) {
      x[c] += N[i] * p[c];
      dXi[c] += dN[i][0] * p[c];
      dEta[c] += dN[i][1] * p[c];
    }
  }
  return true;
}

bool GapFace::inside(double xi, double eta, double slack) const {
  if (!triangle) return std::fabs(xi) <= 1.0 + slack && std::fabs(eta) <= 1.0 + slack;
  return xi >= -slack && eta >= -slack && xi + eta <= 1.0 + slack;
}

GapFace gapFaceOf(const config::ThermalSurfaceFace& f, const fem::NodeSet& nodes) {
  GapFace face;
  const int n = static_cast<int>(f.nodeIds.size());
  face.nodeCount = n;
  face.type = matrix::faceTypeOf(n);
  if (face.type == nullptr) return face;
  face.triangle = face.type->no_vertices == 3;
  for (int i = 0; i < n; ++i) {
    const int id = f.nodeIds[static_cast<std::size_t>(i)];
    const int at = nodes.findNode(0, nodes.no_nodes - 1, id);
    if (at < 0 || nodes.nodes[at].id != id) return face;
    face.nodes[i] = &nodes.nodes[at];
  }
  face.valid = true;
  return face;
}

bool projectOntoFace(const GapFace& face, const double x[3], double& xi, double& eta, double& t) {
  const double r = std::hypot(x[0], x[1]);
  xi = eta = face.triangle ? 1.0 / 3.0 : 0.0;
  t = 0.0;
  if (!face.valid || !(r > 0.0)) return false;
  const double d[3] = {x[0] / r, x[1] / r, 0.0};
  const double minusD[3] = {-d[0], -d[1], 0.0};
  // Residuals are taken from the face's first node: their rounding then
  // scales with the face, so the iteration settles wherever the model lies
  // along the axis.
  const double origin[3] = {face.nodes[0]->x, face.nodes[0]->y, face.nodes[0]->z};
  const double local[3] = {x[0] - origin[0], x[1] - origin[1], x[2] - origin[2]};
  double N[9], p[3], a[3], b[3];
  for (int step = 0; step < 40; ++step) {
    face.place(xi, eta, N, p, a, b, origin);
    const double f[3] = {local[0] + t * d[0] - p[0], local[1] + t * d[1] - p[1], local[2] - p[2]};  // -F
    const double det = det3(a, b, minusD);
    const double scale = std::sqrt(dot(a, a) * dot(b, b));
    if (!(std::fabs(det) > 1e-12 * scale)) return false;
    const double dXi = det3(f, b, minusD) / det, dEta = det3(a, f, minusD) / det, dT = det3(a, b, f) / det;
    xi = std::clamp(xi + dXi, -10.0, 10.0);
    eta = std::clamp(eta + dEta, -10.0, 10.0);
    t += dT;
    if (std::fabs(dXi) + std::fabs(dEta) < 1e-13) return std::isfinite(t) && r + t > 0.0;
  }
  return false;
}

namespace {

// A face's span of angle about the z axis and of height, from its nodes,
// widened a little for edges that bulge past them; false for a face whose
// nodes are not all finite.
bool angleHeightBoxOf(const GapFace& face, AngleHeightBox& box) {
  box = AngleHeightBox();
  if (!face.valid) return false;
  double cx = 0.0, cy = 0.0, lo = DBL_MAX, hi = -DBL_MAX, zLo = DBL_MAX, zHi = -DBL_MAX;
  for (int i = 0; i < face.nodeCount; ++i) {
    cx += face.nodes[i]->x;
    cy += face.nodes[i]->y;
    zLo = std::min(zLo, face.nodes[i]->z);
    zHi = std::max(zHi, face.nodes[i]->z);
  }
  const double centre = std::atan2(cy, cx);
  bool around = false;
  for (int i = 0; i < face.nodeCount; ++i) {
    const fem::Node& n = *face.nodes[i];
    if (!(std::hypot(n.x, n.y) > 0.0)) around = true;
    const double delta = math::signedAngle(std::atan2(n.y, n.x) - centre);
    lo = std::min(lo, delta);
    hi = std::max(hi, delta);
  }
  // Curved edges may bulge a little past their nodes.
  const double mt = 0.05 * (hi - lo) + 1e-9, mz = 0.05 * (zHi - zLo) + 1e-12 * (1.0 + std::fabs(zHi));
  box = {centre + lo - mt, centre + hi + mt, zLo - mz, zHi + mz, around || hi - lo > math::kPi / 2};
  return std::isfinite(box.thetaLo + box.thetaHi + box.zLo + box.zHi);
}

std::vector<GapFace> facesOf(const std::vector<config::ThermalSurfaceFace>& list, const fem::NodeSet& nodes) {
  std::vector<GapFace> faces;
  faces.reserve(list.size());
  for (const config::ThermalSurfaceFace& f : list) faces.push_back(gapFaceOf(f, nodes));
  return faces;
}

double meanRadius(const std::vector<GapFace>& faces) {
  double sum = 0.0;
  int count = 0;
  for (const GapFace& f : faces)
    if (f.valid) {
      sum += std::hypot(f.nodes[0]->x, f.nodes[0]->y);
      ++count;
    }
  return count > 0 ? sum / count : 0.0;
}

// The grid of every face's box; a face whose box is not finite is no longer
// valid and is listed nowhere.
GapAngleHeightGrid gridOf(std::vector<GapFace>& faces) {
  std::vector<AngleHeightBox> boxes(faces.size());
  for (std::size_t j = 0; j < faces.size(); ++j)
    if (!angleHeightBoxOf(faces[j], boxes[j])) {
      faces[j].valid = false;
      boxes[j].zLo = boxes[j].zHi = NAN;
    }
  return GapAngleHeightGrid(boxes, meanRadius(faces));
}

}  // namespace

GapTargetSurface::GapTargetSurface(const std::vector<config::ThermalSurfaceFace>& list, const fem::NodeSet& nodes)
    : faces(facesOf(list, nodes)), grid(gridOf(faces)) {}

void GapTargetSurface::facesNear(const AngleHeightBox& box, std::vector<int>& out) const {
  out.clear();
  grid.forEachCell(box, [&](int cell) { out.insert(out.end(), grid.begin(cell), grid.end(cell)); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

GapProjection GapTargetSurface::project(const double x[3], int only) const {
  GapProjection best;
  double bestT = DBL_MAX;
  const auto consider = [&](int j) {
    double xi = 0.0, eta = 0.0, t = 0.0;
    const GapFace& f = faces[static_cast<std::size_t>(j)];
    if (!projectOntoFace(f, x, xi, eta, t) || !f.inside(xi, eta, kInsideSlack)) return;
    if (std::fabs(t) < bestT || (std::fabs(t) == bestT && j < best.face)) {
      bestT = std::fabs(t);
      best.face = j;
      best.xi = xi;
      best.eta = eta;
    }
  };
  if (only >= 0 && only < size()) {
    consider(only);
  } else if (!grid.empty() && std::isfinite(x[0] + x[1] + x[2])) {
    const int cell = grid.cellIndex(grid.thetaCell(std::atan2(x[1], x[0])), grid.zCell(x[2]));
    for (const int* j = grid.begin(cell); j != grid.end(cell); ++j) consider(*j);
  }
  if (best.face < 0) return best;
  double a[3], b[3];
  faces[static_cast<std::size_t>(best.face)].place(best.xi, best.eta, best.N, best.point, a, b);
  const double d[3] = {x[0] - best.point[0], x[1] - best.point[1], x[2] - best.point[2]};
  best.distance = std::sqrt(dot(d, d));
  return best;
}

}  // namespace thermal_analysis
