#pragma once
// The records both generalised eigen solvers (K x = lambda M x) and the modal
// driver share: settings, problems, modes and the result of one solve.
#include <functional>
#include <string>
#include <vector>

#include <Eigen/Core>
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
  // Read from the input; no longer decides anything: the free rigid
  // motions are found from the stiffness and kept out of the eigenproblem.
  double rigidBodyFrequencyThreshold = 1e-6;  // Hz
  double tolerance = 1e-10;
  double spectralShift = -1.0;
  // |lambda| at or below this bound (0: none) is rounding noise around zero:
  // such a mode counts as a rigid-body candidate whatever the threshold, and
  // a negative eigenvalue within it is taken as 0.
  double rigidBodyLambdaTolerance = 0.0;
  // The rigid motions the model leaves free, one column each over the
  // equations (none when the model's geometry is not known or it is held).
  // With removeRigidBodyModes set, the solvers solve on the motions
  // M-orthogonal to them, so no rigid mode can come out.
  Eigen::MatrixXd rigidMotions;
  // What a 1-based equation stands for, for the reason of a failed solve
  // ("node 3, displacement y"); none or "": the number alone.
  std::function<std::string(int equation)> describeEquation;
};

struct EigenMode {
  int modeId = 0;
  double lambda = 0.0;
  double omega = 0.0;
  double frequencyHz = 0.0;
  std::vector<double> shape;
  double residual = 0.0;  // relative: see relativeResidual
  double generalizedMass = 0.0;
};

struct EigenModeResult {
  std::vector<EigenMode> modes;
  int modeCount = 0;
  std::string solverName;
  // Why the solve failed, when it did for a reason of its own (empty
  // otherwise).
  std::string failure;
  // What the selection dropped, for the driver's log: eigenvalues that were
  // not finite or negative beyond rounding, the free rigid motions kept out
  // (with the frequencies of their Rayleigh quotients) and modes outside
  // the frequency window.
  int droppedNonFinite = 0;
  int droppedNegative = 0;
  std::vector<double> rigidFrequencies;
  int droppedBelowMinimum = 0;
  int droppedAboveMaximum = 0;
  int eigenpairs = 0;  // eigenpairs the solver handed to the selection
  // Pairs dropped because their residual exceeded the bound: frequency, residual.
  struct Unconverged {
    double frequencyHz;
    double residual;
  };
  std::vector<Unconverged> unconverged;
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
