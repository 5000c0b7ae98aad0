#include "linalg/SolveLinearMatrixEquation.h"

#include <Eigen/SparseCholesky>
#include <cstdio>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "linalg/Equation.h"
#include "linalg/MatrixFiles.h"

using matrixfiles::ReadResult;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

using System = linalgtest::DirectlySolved;

System makeSystem() { return linalgtest::directlySolved(linalgtest::laplacian3d(7, 6, 5, true), 21); }

void writeSystem(const System& s, bool binary, bool matrixMarket) {
  linalgtest::writeSystemFiles(s, binary, matrixMarket);
}

// Runs the solve with the logs open; returns the error code of the
// refusal, or 0. err: standard error as the entry points leave it (the
// solve's own lines, then the refusal's reason).
int runSolve(const LinearSolveSettings& settings, std::string* err = nullptr) {
  utility::Checker checker;
  utility::Outputter outputter;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = 0;
  std::string reason;
  try {
    SolveLinearMatrixEquation(0, settings);
  } catch (const utility::RunRefusal& refusal) {
    code = refusal.code();
    reason = std::string(refusal.what()) + "\n";
  }
  testing::internal::GetCapturedStdout();
  const std::string captured = testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = captured + reason;
  return code;
}

void expectSolution(const System& s, double tolerance) {
  std::vector<double> bin, mm;
  ASSERT_EQ(matrixfiles::readVectorBinary("solution", bin), ReadResult::OK);
  ASSERT_EQ(matrixfiles::readVectorMatrixMarket("solution.mm", mm), ReadResult::OK);
  ASSERT_EQ(static_cast<int>(bin.size()), s.matrix.dim);
  const Eigen::VectorXd x = Eigen::Map<Eigen::VectorXd>(bin.data(), s.matrix.dim);
  EXPECT_LT((x - s.exact).norm() / s.exact.norm(), 1000 * tolerance);
  for (size_t i = 0; i < bin.size(); ++i) EXPECT_NEAR(mm[i], bin[i], 1e-15 * (1 + std::fabs(bin[i])));
}

}  // namespace

TEST(SolveLinearMatrixEquation, SolvesFromEitherFileSetUnderEveryRenumbering) {
  const System s = makeSystem();
  for (int renumbering : {0, 1, 2}) {
    for (bool binary : {true, false}) {
      ScratchDir scratch;
      writeSystem(s, binary, !binary);
      LinearSolveSettings settings;
      settings.renumbering = renumbering;
      settings.iccgConv = 1e-9;
      ASSERT_EQ(runSolve(settings), 0);
      expectSolution(s, 1e-9);
      const std::string out = readFile("output");
      EXPECT_NE(out.find(binary ? "Loaded matrix from system_matrices (binary)\nLoaded RHS from load_vector (binary)\n"
                                : "Loaded matrix from matrix.mm\nLoaded RHS from RHS.mm\n"),
                std::string::npos);
      EXPECT_EQ(out.find("Renumbering mode: RCM\n") != std::string::npos, renumbering == 1);
      EXPECT_EQ(out.find("Renumbering mode: AMD\n") != std::string::npos, renumbering == 2);
      EXPECT_NE(out.find("****************************************************************\n"
                         " elapsed time for read data    = "),
                std::string::npos);
      EXPECT_NE(out.find(" elapsed time for ICCG         = "), std::string::npos);
    }
  }
}

// A hand-over file that is there but not whole is refused with its reason;
// its MatrixMarket twin is not read in its place (in a coupled run it lacks
// the network rows). Expected sizes follow the binary layout: 12 + 8 dim +
// 12 len bytes for a matrix, 4 + 8 n for a vector; a MatrixMarket file that
// ends before its announced entries is refused too.
TEST(SolveLinearMatrixEquation, AHandOverFileCutShortIsRefusedNotReplaced) {
  const System s = makeSystem();
  const long long dim = s.matrix.dim, len = s.matrix.len;
  const long long matrixBytes = 12 + 8 * dim + 12 * len;
  const struct {
    const char* name;
    const char* file;
    bool binary;
    std::string message;
  } cases[] = {
      {"matrix", "system_matrices", true,
       "SolveLinearMatrixEquation: system_matrices (the matrix the system build wrote) is refused, and matrix.mm is "
       "not read in its place: " + std::to_string(matrixBytes - 3) + " bytes, expected " +
           std::to_string(matrixBytes) + " for dim " + std::to_string(dim) + ", len " + std::to_string(len) +
           ": the file is cut short"},
      {"right-hand side", "load_vector", true,
       "SolveLinearMatrixEquation: load_vector (the right-hand side the system build wrote) is refused, and RHS.mm "
       "is not read in its place: " + std::to_string(4 + 8 * dim - 3) + " bytes, expected " +
           std::to_string(4 + 8 * dim) + " for " + std::to_string(dim) + " values: the file is cut short"},
      {"MatrixMarket matrix", "matrix.mm", false, "SolveLinearMatrixEquation: matrix.mm is refused: the size line announces "},
      {"MatrixMarket right-hand side", "RHS.mm", false,
       "SolveLinearMatrixEquation: RHS.mm is refused: it announces " + std::to_string(dim) + " entries but holds " +
           std::to_string(dim - 1) + " entry lines: the file is cut short"},
  };
  for (const auto& c : cases) {
    ScratchDir scratch;
    writeSystem(s, c.binary, true);
    const std::string bytes = readFile(c.file);
    // Binary files lose their last 3 bytes, MatrixMarket files their last line.
    writeFile(c.file, c.binary ? bytes.substr(0, bytes.size() - 3)
                               : bytes.substr(0, bytes.rfind('\n', bytes.size() - 2) + 1));
    std::string err;
    EXPECT_EQ(runSolve(LinearSolveSettings(), &err), utility::Error::MATRIX_ERROR) << c.name;
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.name << ": " << err;
    EXPECT_FALSE(fileExists("solution")) << c.name;
  }
}

TEST(SolveLinearMatrixEquation, TextRhsIsTheLastChoice) {
  ScratchDir scratch;
  const System s = makeSystem();
  matrixfiles::writeMatrixBinary(s.matrix, "system_matrices");
  matrixfiles::writeRhsText(s.rhs.data(), s.matrix.dim, "RHS.dat");
  ASSERT_EQ(runSolve(LinearSolveSettings()), 0);
  expectSolution(s, 1e-6);
  EXPECT_NE(readFile("output").find("Loaded RHS from RHS.dat\n"), std::string::npos);
}

TEST(SolveLinearMatrixEquation, FailuresEndTheRunWithoutASolution) {
  const System s = makeSystem();
  std::vector<double> longer = s.rhs;
  longer.push_back(1.0);
  std::vector<double> shorter(s.rhs.begin(), s.rhs.end() - 1);
  const struct {
    const char* name;
    std::vector<double> rhs;
    int maxIterations;
    const char* message;
  } cases[] = {
      {"longer rhs", longer, 1000,
       "SolveLinearMatrixEquation: the right-hand side in load_vector has 211 entries but the matrix has 210 unknowns"},
      {"shorter rhs", shorter, 1000,
       "SolveLinearMatrixEquation: the right-hand side in load_vector has 209 entries but the matrix has 210 unknowns"},
      // MAX_ITERATIONS counts the iterations done: 2 stops after the second.
      {"no convergence", s.rhs, 2, "SolveLinearMatrixEquation: ICCG failed (iterations 2, relative error "},
  };
  for (const auto& c : cases) {
    ScratchDir scratch;
    matrixfiles::writeMatrixBinary(s.matrix, "system_matrices");
    matrixfiles::writeVectorBinary(c.rhs.data(), static_cast<int>(c.rhs.size()), "load_vector");
    // Left over from an earlier run: must not survive.
    writeFile("solution", "stale");
    writeFile("solution.mm", "stale");
    LinearSolveSettings settings;
    settings.maxIterations = c.maxIterations;
    std::string err;
    EXPECT_EQ(runSolve(settings, &err), utility::Error::MATRIX_ERROR) << c.name;
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.name << ": " << err;
    EXPECT_NE(readFile("check").find(c.message), std::string::npos) << c.name;
    EXPECT_FALSE(fileExists("solution")) << c.name;
    EXPECT_FALSE(fileExists("solution.mm")) << c.name;
  }
}

namespace {

// The number after `label` in text (0 when absent).
double numberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? 0.0 : std::stod(text.substr(at + label.size()));
}

}  // namespace

// A tolerance set near the rounding floor of a system: when the true
// residual stops falling within ten times the tolerance the solution reached
// is written, with a warning naming the residual; further above, the solve
// fails as any unconverged one. The floor is measured first, by asking for
// far less than rounding allows (conditioned about 1e9, the floor lies far
// above the machine precision). Sparse rows take the split iteration, dense
// rows the plain one.
TEST(SolveLinearMatrixEquation, AResidualStalledJustAboveTheToleranceIsKeptWithAWarning) {
  for (const int reach : {1, 2}) {
    SCOPED_TRACE(reach == 1 ? "split iteration" : "plain iteration");
    ScratchDir scratch;
    System s;
    s.matrix = linalgtest::weaklyAnchoredGrid(8, 8, 8, reach, 1e-8);
    s.rhs = linalgtest::randomVector(s.matrix.dim, 21);
    writeSystem(s, true, false);
    LinearSolveSettings settings;
    settings.maxIterations = 20000;
    settings.iccgConv = 1e-30;
    std::string err;
    ASSERT_EQ(runSolve(settings, &err), utility::Error::MATRIX_ERROR);
    const double floor = numberAfter(err, "relative error ");
    ASSERT_GT(floor, 1e-14) << err;

    settings.iccgConv = floor / 3;
    ASSERT_EQ(runSolve(settings, &err), 0) << err;
    const std::string warning = "WARNING: SolveLinearMatrixEquation: the relative residual stopped falling at ";
    ASSERT_EQ(err.rfind(warning, 0), 0u) << err;
    const double reached = numberAfter(err, warning);
    EXPECT_GE(reached, settings.iccgConv);
    EXPECT_LE(reached, 10 * settings.iccgConv);
    char tail[120];
    std::snprintf(tail, sizeof tail, ", above the tolerance ICCG_CONV %.6e; the solution reached is written\n",
                  settings.iccgConv);
    EXPECT_NE(err.find(tail), std::string::npos) << err;
    EXPECT_NE(readFile("check").find(err), std::string::npos);
    // The written solution solves the system to the residual reached, up to
    // the scaling's change of norms.
    std::vector<double> x;
    ASSERT_EQ(matrixfiles::readVectorBinary("solution", x), ReadResult::OK);
    const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(s.rhs.data(), s.matrix.dim);
    const Eigen::VectorXd got = Eigen::Map<const Eigen::VectorXd>(x.data(), s.matrix.dim);
    EXPECT_LT((linalgtest::toEigen(s.matrix) * got - b).norm() / b.norm(), 1e3 * reached);
    EXPECT_TRUE(fileExists("solution.mm"));

    settings.iccgConv = floor / 30;
    ASSERT_EQ(runSolve(settings, &err), utility::Error::MATRIX_ERROR);
    EXPECT_EQ(err.rfind("SolveLinearMatrixEquation: ICCG failed (iterations ", 0), 0u) << err;
    EXPECT_GT(numberAfter(err, "relative error "), 10 * settings.iccgConv);
    EXPECT_FALSE(fileExists("solution"));
    EXPECT_FALSE(fileExists("solution.mm"));
  }
}

TEST(SolveLinearMatrixEquation, ZeroRightHandSideSolvesToZero) {
  const System s = makeSystem();
  ScratchDir scratch;
  matrixfiles::writeMatrixBinary(s.matrix, "system_matrices");
  const std::vector<double> zero(s.rhs.size(), 0.0);
  matrixfiles::writeVectorBinary(zero.data(), static_cast<int>(zero.size()), "load_vector");
  ASSERT_EQ(runSolve(LinearSolveSettings()), 0);
  std::vector<double> bin, mm;
  ASSERT_EQ(matrixfiles::readVectorBinary("solution", bin), ReadResult::OK);
  ASSERT_EQ(matrixfiles::readVectorMatrixMarket("solution.mm", mm), ReadResult::OK);
  EXPECT_EQ(bin, zero);
  EXPECT_EQ(mm, zero);
}

TEST(SolveLinearMatrixEquation, NonFiniteMatrixIsAFailedSolve) {
  ScratchDir scratch;
  System s = makeSystem();
  s.matrix.lower[s.matrix.rowStart[5]] = std::nan("");  // an off-diagonal NaN
  writeSystem(s, true, false);
  std::string err;
  EXPECT_EQ(runSolve(LinearSolveSettings(), &err), utility::Error::MATRIX_ERROR);
  EXPECT_NE(err.find("SolveLinearMatrixEquation: "), std::string::npos) << err;
  EXPECT_FALSE(fileExists("solution"));
}

TEST(SolveLinearMatrixEquation, MissingMatrixAndAsymmetricTypeFailAndWriteNothing) {
  ScratchDir scratch;
  writeFile("solution", "stale");
  {
    utility::Checker checker;
    // Without a loadable matrix there is no solution: the run ends (code 4)
    // with the reason.
    for (int type : {1, 0}) {
      try {
        SolveLinearMatrixEquation(type);
        ADD_FAILURE() << "no refusal for type " << type;
      } catch (const utility::RunRefusal& refusal) {
        EXPECT_EQ(refusal.code(), utility::Error::MATRIX_ERROR);
        EXPECT_STREQ(refusal.what(), "Failed to load matrix from system_matrices, matrix.mm, or matrix.dat");
      }
    }
  }
  EXPECT_EQ(readFile("check"),
            "SolveLinearMatrixEquation: start, matrix_type=1\n"
            "Failed to load matrix from system_matrices, matrix.mm, or matrix.dat\n"
            "SolveLinearMatrixEquation: start, matrix_type=0\n"
            "Failed to load matrix from system_matrices, matrix.mm, or matrix.dat\n");
  EXPECT_FALSE(fileExists("solution"));
}

TEST(SolveLinearMatrixEquation, NonPositiveSettingsFallBackToDefaults) {
  ScratchDir scratch;
  const System s = makeSystem();
  writeSystem(s, true, false);
  LinearSolveSettings settings;
  settings.iccgConv = 0.0;     // gives 1e-6
  settings.maxIterations = 0;  // gives 1000
  ASSERT_EQ(runSolve(settings), 0);
  expectSolution(s, 1e-6);
  // The last iteration is the first below 1e-6.
  const std::string check = readFile("check");
  const size_t last = check.rfind("Relative error = ");
  const size_t previous = check.rfind("Relative error = ", last - 1);
  ASSERT_NE(previous, std::string::npos);
  EXPECT_LT(std::stod(check.substr(last + 17)), 1e-6);
  EXPECT_GE(std::stod(check.substr(previous + 17)), 1e-6);
}

TEST(SolveLinearMatrixEquation, IndexAndCoefficientFilesFillAnEquation) {
  ScratchDir scratch;
  // The 2 x 2 matrix (2, -1, 2): columns 1 | 1 2, row counts 1 and 2.
  writeFile("index.dat", "2 3\n1 1 2\n1 2\n");
  writeFile("coeff.dat", "2.0, -1.0\n2.0\n1.0 3.0\n");
  SparseSymmetricMatrix matrix;
  Equation equation;
  ASSERT_TRUE(readQNDData(equation, matrix));
  EXPECT_EQ(equation.dim, 2);
  EXPECT_EQ(equation.matrix, &matrix);
  EXPECT_EQ(matrix.rowStart, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(matrix.diagIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(matrix.col, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(matrix.lower, (std::vector<double>{2.0, -1.0, 2.0}));
  EXPECT_EQ(equation.rhs->data, (std::vector<double>{1.0, 3.0}));

  const struct {
    const char* coeff;  // nullptr: no coefficient file
    const char* message;
  } failures[] = {
      {"2.0 -1.0\n", "coeff.dat: corrupt coefficient file (the file ends after line 1, before the value: it is cut "
                     "short)\n"},
      {"2.0 -1.0 2.0\n1.0\n", "coeff.dat: corrupt coefficient file (the file ends after line 2, before the "
                               "right-hand side value: it is cut short)\n"},
      // A value is read whole: never its leading part, nor hexadecimal or a number that is not finite.
      {"2.0 -1.0x 2.0\n1.0 3.0\n", "coeff.dat: corrupt coefficient file (line 1: the value \"-1.0x\" is not a "
                                    "number)\n"},
      {"2.0 -1.0 2.0\n1.0 0x3\n", "coeff.dat: corrupt coefficient file (line 2: the right-hand side value \"0x3\" "
                                   "is not a number)\n"},
      {"2.0 -1.0 inf\n1.0 3.0\n", "coeff.dat: corrupt coefficient file (line 1: the value \"inf\" is not a "
                                   "number)\n"},
      {"2.0 -1.0 2.0\n1.0 1e400\n", "coeff.dat: corrupt coefficient file (line 2: the right-hand side value "
                                     "\"1e400\" is too large for a number)\n"},
      {nullptr, "The file coeff.dat was not opened\ncoeff.dat file couldn't open.\n"},
  };
  for (const auto& c : failures) {
    std::remove("coeff.dat");
    if (c.coeff != nullptr) writeFile("coeff.dat", c.coeff);
    SparseSymmetricMatrix m;
    Equation e;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readQNDData(e, m));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

// A tolerance below what rounding allows ends the run with the residual the
// solve reached, never with an infinite one or an endless iteration.
TEST(SolveLinearMatrixEquation, ToleranceBelowRoundingFailsNamingTheResidualReached) {
  const System s = makeSystem();
  ScratchDir scratch;
  writeSystem(s, true, false);
  LinearSolveSettings settings;
  settings.iccgConv = 1e-30;
  settings.maxIterations = 100000;
  std::string err;
  EXPECT_EQ(runSolve(settings, &err), utility::Error::MATRIX_ERROR);
  const std::string head = "SolveLinearMatrixEquation: ICCG failed (iterations ";
  ASSERT_EQ(err.rfind(head, 0), 0u) << err;
  int iterations = 0;
  double reached = 0.0, tolerance = 0.0;
  ASSERT_EQ(std::sscanf(err.c_str() + head.size(), "%d, relative error %le, tolerance %le", &iterations, &reached,
                        &tolerance),
            3)
      << err;
  EXPECT_GT(iterations, 0);
  EXPECT_LT(iterations, 2000);
  EXPECT_LT(reached, 1e-12);
  EXPECT_GT(reached, 0.0);
  EXPECT_EQ(tolerance, 1e-30);
  EXPECT_FALSE(fileExists("solution"));
}
