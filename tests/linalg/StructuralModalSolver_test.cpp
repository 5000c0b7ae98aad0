/*
 * Drives a modal solve of K x = lambda M x from matrix files on disk to its logs and result
 * tables. A fixture test writes a stiffness and a mass file, sets fields of the shared conditions,
 * calls solve() and then compares the kept log texts and the CSV tables with values known in
 * closed form or from Eigen. Conditions have to be set before solve(), since it passes the solver
 * nothing but the two file names. Two tests outside the fixture check the binary matrix readers
 * directly and the solver's built-in self test.
 */
#include <cmath>
#include <cstdint>
#include <fstream>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "ModalTestSupport.h"
#include "RadiationCheckScope.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "linalg/EigenModeSelection.h"
#include "linalg/ModalMatrixFiles.h"
#include "linalg/StructuralModalSolver.h"

using solver::StructuralModalSolver;
using testsupport::fileExists;
using testsupport::readFile;

namespace {

class StructuralModalSolve : public testsupport::FreshConditions {
 protected:
  // Runs the modal solve with open logs; returns its result and keeps the
  // check log, the output log and standard error.
  bool solve(const char* k = "system_matrices", const char* m = "mass_matrix") {
    bool solved = false;
    // Capture starts before the logs open and ends after they are gone, so stderrText also holds
    // what is printed while they are set up or torn down.
    testing::internal::CaptureStderr();
    {
      // The inner block destroys both log objects before readFile opens "check" and "output"
      // below.
      utility::Checker checker;
      utility::Outputter outputter;
      solved = StructuralModalSolver::solveFromFiles(k, m);
    }
    stderrText = testing::internal::GetCapturedStderr();
    check = readFile("check");
    output = readFile("output");
    return solved;
  }

  // The names match the defaults of solve(), so a test that calls writePair can run solve()
  // without arguments.
  void writePair(const Eigen::MatrixXd& k, const Eigen::MatrixXd& m) {
    modaltest::writeMatrixFile(k, "system_matrices");
    modaltest::writeMatrixFile(m, "mass_matrix");
  }

  testsupport::ScratchDir scratch;
  // Replaced by each solve(), so a test has to look at them before it solves again.
  std::string check, output, stderrText;
};

// Writes the integers and then the doubles with no check that the counts agree with the data,
// which lets tests build broken files on purpose. Layout as used here: n, len, n + 1 row starts, n
// diagonal indices, len column indices, len values.
void writeRaw(const char* path, const std::vector<int32_t>& ints, const std::vector<double>& values = {}) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ints.data()), ints.size() * sizeof(int32_t));
  out.write(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
}

// A matrix file of n rows and no entry: an all-zero n x n matrix.
void writeEmpty(const char* path, int n) {
  // For n = 3 this gives 3, 0 and seven zeros: four row starts and three diagonal indices. With
  // len = 0 no columns or values follow.
  std::vector<int32_t> ints = {n, 0};
  ints.resize(2 + 2 * static_cast<size_t>(n) + 1, 0);  // row starts and diagonal indices, all 0
  writeRaw(path, ints);
}

// Builds a dense diagonal matrix. With diagonal K and M the eigenvalues are simply k_i / m_i, so
// expected results can be worked out by hand.
Eigen::MatrixXd diag(std::initializer_list<double> values) {
  Eigen::VectorXd d(values.size());
  int i = 0;
  for (double v : values) d[i++] = v;
  return d.asDiagonal();
}

}  // namespace

TEST_F(StructuralModalSolve, DenseRunWithoutMeshWritesBothTablesAndTheSummary) {
  writePair(diag({4, 9, 16}), diag({1, 1, 1}));
  // One fewer than the three eigenpairs 4, 9 and 16, so the run has to stop at the two lowest.
  conditions.structural_input.structural_modal.NUM_MODES = 2;
  ASSERT_TRUE(solve());
  EXPECT_NE(check.find("STRUCTURAL_MODAL: dense generalized eigen solve started, dimension=3\n"), std::string::npos);
  EXPECT_NE(check.find("STRUCTURAL_MODAL: completed, extracted modes=2, solver=dense_jacobi_generalized\n"),
            std::string::npos);
  EXPECT_NE(output.find("STRUCTURAL_MODAL: extracted modes = 2\nSTRUCTURAL_MODAL: files = modal_frequencies.csv, "
                        "modal_modes.csv\n"),
            std::string::npos);
  // With no mesh there are no node positions to write shapes for, so the table holds its header
  // alone and no VTK file appears.
  EXPECT_EQ(readFile("modal_modes.csv"), "mode_id,node_id,ux,uy,uz\n");
  const std::string table = readFile("modal_frequencies.csv");
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver");
  // lambda = 4 gives omega = sqrt(4) = 2 rad/s and a frequency of 2 / (2 pi) = 0.3183 Hz.
  EXPECT_NE(table.find("\n1,4.000000000000000e+00,2.000000000000000e+00,3.183098861837907e-01,"), std::string::npos);
  // Matching the end of row 1 together with the start of row 2 proves that the modes come in
  // ascending order, 4 and then 9.
  EXPECT_NE(table.find(",mass,dense_jacobi_generalized\n2,9.0"), std::string::npos);
  EXPECT_FALSE(fileExists("modal_modes.vtk"));
}

TEST_F(StructuralModalSolve, SolverWordsSelectThePath) {
  // K and M are diagonal with ratios 0.5 to 2.5, so the pair is well posed and only the choice of
  // solver changes between cases.
  writePair(diag({1, 2, 3, 4, 5}), diag({2, 2, 2, 2, 2}));
  struct Case {
    int solver;
    const char* name;
  } cases[] = {{1, "spectra_sparse_shift_invert_generalized"}, {2, "spectra_sparse_cholesky_generalized"},
               {7, "spectra_sparse_shift_invert_generalized"}};
  for (const Case& c : cases) {
    conditions.structural_input.structural_modal.SOLVER = c.solver;
    conditions.structural_input.structural_modal.NUM_MODES = 0;  // asks for one
    ASSERT_TRUE(solve()) << c.name;
    EXPECT_NE(check.find("sparse generalized eigen solve started, dimension=5"), std::string::npos);
    EXPECT_NE(check.find(std::string("extracted modes=1, solver=") + c.name), std::string::npos);
  }
}

TEST_F(StructuralModalSolve, FailuresNameTheirReasonAndLeaveNoResultFiles) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* message;
  };
  // Each case prepares the files for one way to fail. The messages are matched as substrings, so
  // other log lines may surround them.
  const Case cases[] = {
      {"no mass file", [] { modaltest::writeMatrixFile(diag({1, 2}), "system_matrices"); },
       "STRUCTURAL_MODAL: failed to read mass_matrix\n"},
      {"no stiffness file", [] { modaltest::writeMatrixFile(diag({1, 2}), "mass_matrix"); },
       "STRUCTURAL_MODAL: failed to read system_matrices\n"},
      {"dimension mismatch",
       [] {
         // Both files are valid in themselves, so reading succeeds and the comparison of the sizes
         // is what fails.
         modaltest::writeMatrixFile(Eigen::MatrixXd::Identity(10, 10), "system_matrices");
         modaltest::writeMatrixFile(Eigen::MatrixXd::Identity(12, 12), "mass_matrix");
       },
       "STRUCTURAL_MODAL: matrix dimension mismatch K=10 M=12\n"},
      {"counts only",
       [] {
         // The header promises 3 rows and 5 entries but nothing follows, so the reader must refuse
         // it rather than return a matrix.
         writeRaw("system_matrices", {3, 5});
         writeRaw("mass_matrix", {3, 5});
       },
       "STRUCTURAL_MODAL: failed to read system_matrices\n"},
      {"all-zero matrices",
       [] {
         // The readers accept these files, as the reader test below shows, so the failure comes
         // from the eigen solve itself.
         writeEmpty("system_matrices", 3);
         writeEmpty("mass_matrix", 3);
       },
       "STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n"},
      {"not positive definite mass",
       [] {
         modaltest::writeMatrixFile(diag({1, 2}), "system_matrices");
         modaltest::writeMatrixFile(diag({1, -1}), "mass_matrix");
       },
       "STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n"},
      {"dense beyond 2 GB",
       [] {
         // One 7000 x 7000 array of doubles takes 7000 * 7000 * 8 bytes = 0.392 GB, so the 2.4 GB
         // in the message is about six of them. The files themselves stay small, since they hold
         // no entries.
         writeEmpty("system_matrices", 7000);
         writeEmpty("mass_matrix", 7000);
       },
       "STRUCTURAL_MODAL: dense eigensolver refused: dimension=7000 needs 2.4 GB of dense arrays (limit 2 GB). Use "
       "STRUCTURAL_MODAL.SOLVER=\"SPARSE\" for large models.\n"},
  };
  for (const Case& c : cases) {
    // Without this the matrices of the previous case would remain and the missing-file cases would
    // find them. The result is ignored because in the first round there is nothing to remove.
    std::remove("system_matrices");
    std::remove("mass_matrix");
    // An earlier run's results must not survive a failed solve.
    for (const io::StepFile* file : io::filesWrittenBy(io::kModalSolveStep)) testsupport::writeFile(file->file, "old\n");
    c.prepare();
    EXPECT_FALSE(solve()) << c.what;
    EXPECT_NE(check.find(c.message), std::string::npos) << c.what << "\n" << check;
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.what;
    // The "old" files written above must be gone too, not merely left unwritten.
    for (const io::StepFile* file : io::filesWrittenBy(io::kModalSolveStep))
      EXPECT_FALSE(fileExists(file->file)) << c.what << file->file;
  }
}

TEST_F(StructuralModalSolve, DenseSizeWarningStartsAt1201) {
  for (int n : {1200, 1201}) {
    writeEmpty("system_matrices", n);
    writeEmpty("mass_matrix", n);
    // The zero mass makes both sizes fail to solve, so the warning is what tells them apart.
    EXPECT_FALSE(solve());
    // On standard error too: the user waits on it while the run goes on.
    const std::string warning = "WARNING: STRUCTURAL_MODAL: the dense eigensolver is intended for small verification "
                                "models; dimension=" +
                                std::to_string(n) +
                                " may be slow. \"SOLVER\": \"SPARSE\" in 13_Boundary_Conditions/STRUCTURAL_MODAL "
                                "chooses the sparse solver for large models\n";
    // Comparing with n == 1201 checks both sides of the limit: absent at 1200, present at 1201.
    EXPECT_EQ(check.find(warning) != std::string::npos, n == 1201);
    EXPECT_EQ(stderrText.find(warning) != std::string::npos, n == 1201);
  }
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches would count
  // separately.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Finds the row that starts with mode 1 and skips the three characters "\n1,". stod then stops at
// the next comma, which leaves lambda. The table has to contain such a row.
double firstLambda(const std::string& table) { return std::stod(table.substr(table.find("\n1,") + 3)); }

// The rigid modes of a truss are its six rigid motions: dropped, each with a
// log line, when the mesh places the nodes; without a mesh no shape is known
// to be rigid, and the rigid modes come back as modes.
TEST_F(StructuralModalSolve, FreeTrussDropsItsRigidModesWithALogLine) {
  const modaltest::Pair truss = modaltest::freeTruss(8, 3);
  writePair(truss.k, truss.m);
  // Reference from Eigen, whose eigenvalues come in ascending order: indices 0 to 5 are the rigid
  // motions and index 6 is the first elastic mode.
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> reference(truss.k, truss.m);
  const auto mesh = modaltest::nodesAt(truss.points);
  conditions.structural_input.structural_modal.NUM_MODES = 3;
  // A free truss has a singular K, which cannot be factorised at shift zero. With a negative
  // shift, K + 1e7 M is positive definite.
  conditions.structural_input.structural_modal.SPECTRAL_SHIFT = -1e7;
  for (int kind : {0, 1}) {
    conditions.structural_input.structural_modal.SOLVER = kind;
    // The shared conditions take a raw pointer while mesh keeps ownership, so mesh has to outlive
    // the solves that use it.
    conditions.mesh = mesh.get();
    ASSERT_TRUE(solve());
    EXPECT_NEAR(firstLambda(readFile("modal_frequencies.csv")), reference.eigenvalues()[6],
                1e-8 * reference.eigenvalues()[6])
        << kind;
    EXPECT_EQ(countOf(check, "STRUCTURAL_MODAL: rigid-body mode dropped, frequency="), 6u) << kind;
    conditions.mesh = nullptr;
    ASSERT_TRUE(solve());
    // A rigid mode's lambda is zero only up to round-off and may be slightly negative, so its size
    // is judged against the first elastic eigenvalue.
    EXPECT_LT(std::fabs(firstLambda(readFile("modal_frequencies.csv"))), 1e-6 * reference.eigenvalues()[6]) << kind;
    // Finding none after the six above also shows that each solve starts the check log afresh.
    EXPECT_EQ(countOf(check, "rigid-body mode dropped"), 0u) << kind;
  }
}

// Fewer modes than asked: the log says how many each rule dropped.
TEST_F(StructuralModalSolve, FewerModesThanAskedNameTheirRules) {
  writePair(diag({1, 4, 9, 16, 25}), diag({1, 1, 1, 1, 1}));
  auto& modal = conditions.structural_input.structural_modal;
  modal.NUM_MODES = 4;
  // The angular frequencies are 1, 2, 3, 4 and 5 rad/s. The window from 1.5 to 3.5 keeps 2 and 3,
  // drops 1 below it and drops 4 and 5 above it, hence 2 of 4.
  modal.MIN_FREQUENCY = 1.5 * solver::kInverseTwoPi;
  modal.MAX_FREQUENCY = 3.5 * solver::kInverseTwoPi;
  ASSERT_TRUE(solve());
  EXPECT_NE(check.find("STRUCTURAL_MODAL: 2 of 4 requested modes from 5 eigenpairs; dropped: 0 rigid-body, 0 "
                       "negative, 0 non-finite, 1 below MIN_FREQUENCY, 2 above MAX_FREQUENCY, 0 with a residual above the "
                               "bound\n"),
            std::string::npos)
      << check;
  // The same two modes now satisfy the request, so the line about dropped modes must not appear.
  modal.NUM_MODES = 2;
  ASSERT_TRUE(solve());
  EXPECT_EQ(check.find("requested modes"), std::string::npos);
}

// An unknown without mass: every path fails with the reason, naming the
// unknown's node and direction.
TEST_F(StructuralModalSolve, MassNotPositiveDefiniteFailsNamingTheUnknown) {
  // The zero stands at index 1, which the log counts from one as equation 2. With three
  // displacements per node, that is y of node 1.
  writePair(diag({1, 2, 3}), diag({1, 0, 1}));
  const auto mesh = modaltest::nodesOnly(1);
  conditions.mesh = mesh.get();
  // Dense, shift-invert and Cholesky paths in turn; all have to report the same cause.
  for (int kind : {0, 1, 2}) {
    conditions.structural_input.structural_modal.SOLVER = kind;
    EXPECT_FALSE(solve()) << kind;
    const std::string reason = "STRUCTURAL_MODAL: the mass matrix is not positive definite at equation 2 (node 1, displacement y)\n"
                               "STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n";
    EXPECT_NE(check.find(reason), std::string::npos) << kind << "\n" << check;
    EXPECT_NE(stderrText.find(reason), std::string::npos) << kind;
    EXPECT_FALSE(fileExists("modal_frequencies.csv")) << kind;
  }
}

// Runs both readers over the same table of files, so they must agree on what is valid, and then
// compares the values they return.
TEST(ModalMatrixFiles, ReadersRefuseFilesTheirCountsDoNotDescribe) {
  testsupport::ScratchDir scratch;
  // n = 2, len = 3: rows {0}, {0, 1}.
  const std::vector<int32_t> good = {2, 3, 0, 1, 3, 0, 2, 0, 0, 1};
  const std::vector<double> values = {4.0, 1.0, 5.0};
  struct Case {
    const char* what;
    std::vector<int32_t> ints;
    std::vector<double> values;
    bool valid;
  };
  // Row starts become 0, 3, 1: the last one lies before the one ahead of it.
  std::vector<int32_t> decreasing = good;
  decreasing[3] = 3;
  decreasing[4] = 1;
  // Row starts become 0, 1, 2, so the last row ends at 2 while len says 3 entries.
  std::vector<int32_t> lastStart = good;
  lastStart[4] = 2;
  std::vector<int32_t> outside = good;
  outside[8] = 7;  // column 7 of a 2 x 2 matrix: skipped
  const Case cases[] = {
      {"complete", good, values, true},
      // Counts the bytes do not back: rows and entries that are not there.
      {"counts only", {2, 3}, {}, false},
      {"dimension counts only", {2, 0}, {}, false},
      {"largest dimension, counts only", {2147483647, 0}, {}, false},
      {"no rows", {0, 0}, {}, false},
      {"all-zero rows", {2, 0, 0, 0, 0, 0, 0}, {}, true},
      {"negative dimension", {-2, 3}, {}, false},
      {"negative length", {2, -3, 0}, {}, false},
      {"huge counts, short file", {2000000000, 2000000000, 0, 0}, {}, false},
      {"one count", {2}, {}, false},
      {"truncated", good, {4.0, 1.0}, false},
      {"padded", good, {4.0, 1.0, 5.0, 6.0}, false},
      {"decreasing row starts", decreasing, values, false},
      {"row starts end before len", lastStart, values, false},
      {"column outside", outside, values, true},
  };
  for (const Case& c : cases) {
    writeRaw("m", c.ints, c.values);
    int n = -1;
    std::vector<double> dense;
    solver::EigenSparseMatrix sparse;
    EXPECT_EQ(solver::readSparseSymmetricBinary("m", n, dense), c.valid) << c.what;
    EXPECT_EQ(solver::readSparseSymmetricEigen("m", n, sparse), c.valid) << c.what;
  }
  writeRaw("m", good, values);
  int n = 0;
  std::vector<double> dense;
  ASSERT_TRUE(solver::readSparseSymmetricBinary("m", n, dense));
  // The file holds the lower triangle only; the reader mirrors the 1 at row 1, column 0 to row 0,
  // column 1.
  EXPECT_EQ(dense, (std::vector<double>{4, 1, 1, 5}));
  writeRaw("m", outside, values);
  ASSERT_TRUE(solver::readSparseSymmetricBinary("m", n, dense));
  // The entry pointing at column 7 is gone from both triangles, while the diagonal is kept.
  EXPECT_EQ(dense, (std::vector<double>{4, 0, 0, 5}));
  // An off-diagonal entry twice: the dense reader keeps the later, the sparse one sums.
  writeRaw("m", {2, 4, 0, 1, 4, 0, 3, 0, 0, 0, 1}, {4.0, 1.0, 2.0, 5.0});
  ASSERT_TRUE(solver::readSparseSymmetricBinary("m", n, dense));
  EXPECT_EQ(dense, (std::vector<double>{4, 2, 2, 5}));
  solver::EigenSparseMatrix sparse;
  ASSERT_TRUE(solver::readSparseSymmetricEigen("m", n, sparse));
  // Row 1 holds column 0 twice, with 1 and 2: the sum is 3, and it has to appear in both
  // triangles.
  EXPECT_EQ(sparse.coeff(1, 0), 3.0);
  EXPECT_EQ(sparse.coeff(0, 1), 3.0);
}

TEST(StructuralModalSelfTests, GroupNeedsTheRadiationCheck) {
  {
    // The block ends this scope before the passing one below begins, so the two never overlap.
    const modaltest::RadiationCheckScope none(nullptr);
    EXPECT_FALSE(StructuralModalSolver::runUnitTests());
  }
  const modaltest::RadiationCheckScope passing([] { return true; });
  EXPECT_TRUE(StructuralModalSolver::runUnitTests());
}
