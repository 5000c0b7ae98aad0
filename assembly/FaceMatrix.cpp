#include "assembly/FaceMatrix.h"

#include <cmath>

#include "core/elements/SurfaceElementType.h"
#include "core/mesh/SurfaceIntegrationPoint.h"

namespace matrix {

namespace {

// A row of N_i (sum of N_j) over a few Gauss points equals N_i's integral up
// to the round-off of those few terms, far below this fraction of them.
constexpr double kRowRoundOff = 1e-12;

bool rowsMatchWeights(const FaceMatrix& face) {
  for (int i = 0; i < face.n; ++i) {
    double sum = 0.0, magnitude = std::fabs(face.w[i]);
    for (int j = 0; j < face.n; ++j) {
      sum += face.at(i, j);
      magnitude += std::fabs(face.at(i, j));
    }
    if (!(std::fabs(sum - face.w[i]) <= kRowRoundOff * magnitude)) return false;
  }
  return true;
}

}  // namespace

const fem::SurfaceElementType* faceTypeOf(int nodeCount) {
  switch (nodeCount) {
    case 3: return &fem::SurfaceElementType::TRIANGLE_N3E3;
    case 4: return &fem::SurfaceElementType::QUAD_N4E4;
    case 6: return &fem::SurfaceElementType::TRIANGLE_N6E3;
    case 8: return &fem::SurfaceElementType::QUAD_N8E4;
    case 9: return &fem::SurfaceElementType::QUAD_N9E12;
    default: return nullptr;
  }
}

bool integrateFace(fem::Node* const* nodes, int n, double h, FaceMatrix& face) {
  face = FaceMatrix();
  face.n = n >= 0 && n <= MAX_FACE_NODES ? n : 0;
  fem::SurfaceIntegrationPoints points;
  if (!fem::compute_surface_integration_points(faceTypeOf(n), nodes, points, nullptr) || points.empty())
    return false;
  face.integrated = true;
  for (const fem::SurfaceIntegrationPoint& point : points) {
    for (int i = 0; i < n; ++i) {
      face.w[i] += point.weight * point.shape_values[i];
      for (int j = 0; j < n; ++j) face.M[i * n + j] += point.weight * point.shape_values[i] * point.shape_values[j];
    }
    face.area += point.weight;
  }
  // Checked before h scales the rows: a coefficient that is not finite
  // shows in the stamped matrix, not as a fault of the face.
  face.rowsMatchWeights = rowsMatchWeights(face);
  for (int i = 0; i < n; ++i) face.w[i] *= h;
  for (int k = 0; k < n * n; ++k) face.M[k] *= h;
  return face.rowsMatchWeights;
}

}  // namespace matrix
