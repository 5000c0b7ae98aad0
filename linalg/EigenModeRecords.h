#pragma once
// The records both generalised eigen solvers (K x = lambda M x) and the modal
// driver share: settings, problems, modes and the result of one solve.
#include <string>
#include <vector>

#include <Eigen/SparseCore>

namespace solver {

struct EigenModeSolverSettings {
  int numModes = 10;  // below 1 acts as 1
  int massNormalize = 1;
  int removeRigidBodyModes = 1;
  int solverKind = 0;  // 0 dense, 2 sparse Cholesky, anything else sparse shift-invert
  int maxIterations = 1000;
  double minFrequency = 0.0;  // Hz; applied when > 0
  double maxFrequency = 0.0;  // Hz; applied when > 0
  double rigidBodyFrequencyThreshold = 1e-6;  // Hz
  double tolerance = 1e-10;
  double spectralShift = -1.0;
  // Rigid-body modes come out of the solvers at |lambda| of the order of the
  // rounding error of the stiffness scale, not at 0 Hz: when removal is on,
  // modes with |lambda| <= this bound (0: off) are dropped too, at most
  // maxRoundingRigidModes of them (6 in 3D, 3 in plane models).
  double rigidBodyLambdaTolerance = 0.0;
  int maxRoundingRigidModes = 6;
};

struct EigenMode {
  int modeId = 0;
  double lambda = 0.0;
  double omega = 0.0;
  double frequencyHz = 0.0;
  std::vector<double> shape;
  double residual = 0.0;
  double generalizedMass = 0.0;
};

struct EigenModeResult {
  std::vector<EigenMode> modes;
  int modeCount = 0;
  std::string solverName;
  // What the selection dropped beyond the specified windows, for the
  // driver's log: eigenvalues that were not finite, and the frequencies of
  // modes taken as rigid because |lambda| lies within rounding of zero.
  int droppedNonFinite = 0;
  std::vector<double> roundingRigidFrequencies;
};

// Dense problem: n x n row-major arrays, both triangles filled.
struct EigenModeProblem {
  int dimension = 0;
  std::vector<double> stiffness;
  std::vector<double> mass;
};

using EigenSparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// Sparse problem: both triangles stored.
struct SparseEigenModeProblem {
  int dimension = 0;
  EigenSparseMatrix stiffness;
  EigenSparseMatrix mass;
};

class EigenModeSolverBase {
 public:
  virtual ~EigenModeSolverBase() = default;
  virtual EigenModeResult solve(const EigenModeProblem& problem,
                                const EigenModeSolverSettings& settings) = 0;
};

}  // namespace solver
