// Writes matrix, vector and solution files of a few systems for the scipy
// checks of tests/linalg/test_matrix_files_scipy.py. The files go into
// $VELOSTRA_LINALG_EXPORT_DIR when set, else into a scratch directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Logs.h"
#include "linalg/MatrixFiles.h"
#include "linalg/MatrixRenumbering.h"
#include "linalg/SolveLinearMatrixEquation.h"

namespace {

void writeInts(const std::vector<int>& values, const char* path) {
  std::ofstream out(path);
  for (int v : values) out << v << "\n";
}

// Each case gets a directory of its own, since the file names are the same in all of them. The
// directory must not exist yet: mkdir fails on an existing one, so a repeated export needs the old
// case directories removed first.
void exportCase(const std::string& name, const SparseSymmetricMatrix& m, int renumbering) {
  ASSERT_EQ(mkdir(name.c_str(), 0755), 0) << name;
  ASSERT_EQ(chdir(name.c_str()), 0);
  const std::vector<double> rhs = linalgtest::randomVector(m.dim, 17);
  matrixfiles::writeMatrixBinary(m, "system_matrices");
  matrixfiles::writeMatrixMarket(m, "matrix.mm");
  matrixfiles::writeVectorBinary(rhs.data(), m.dim, "load_vector");
  matrixfiles::writeRhsMatrixMarket(rhs.data(), m.dim, "RHS.mm");
  SparseSymmetricMatrix copy = m;
  matrix::Adjacency adj;
  // The order is computed and written for every case, also when the solve below uses renumbering 0
  // or 2.
  matrix::MatrixRenumbering::buildAdjacencyFromSparse(copy, adj);
  std::vector<int> perm;
  matrix::MatrixRenumbering::computeRcmOrder(adj, perm);
  writeInts(perm, "rcm.txt");
  {
    utility::Checker checker;
    utility::Outputter outputter;
    LinearSolveSettings settings;
    settings.renumbering = renumbering;
    settings.iccgConv = 1e-11;
    testing::internal::CaptureStdout();
    // The call receives settings but no matrix or vector; the system is the one in the files
    // written above, so they and the change of directory must come first.
    SolveLinearMatrixEquation(0, settings);
    testing::internal::GetCapturedStdout();
  }
  ASSERT_TRUE(testsupport::fileExists("solution.mm"));
  ASSERT_EQ(chdir(".."), 0);
}

}  // namespace

TEST(LinalgExport, WritesSystemsAndSolutions) {
  // Held outside the branch so that a scratch directory, made only when the variable is unset,
  // lasts until the test ends.
  std::unique_ptr<testsupport::ScratchDir> scratch;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  const char* dir = std::getenv("VELOSTRA_LINALG_EXPORT_DIR");
  if (dir != nullptr) {
    ASSERT_EQ(chdir(dir), 0) << dir;
  } else {
    scratch = std::make_unique<testsupport::ScratchDir>();
  }
  // The last argument selects the renumbering, matching the name's suffix: 0 plain, 1 rcm, 2 amd.
  exportCase("laplacian_rcm", linalgtest::laplacian3d(6, 5, 4, true), 1);
  exportCase("laplacian_amd", linalgtest::laplacian3d(5, 5, 5), 2);
  exportCase("kershaw_plain", linalgtest::kershawChain(30), 0);
  exportCase("random_rcm", linalgtest::randomGraph(300, 2, 5), 1);
  exportCase("random_dense_amd", linalgtest::randomGraph(200, 6, 6), 2);
  if (dir != nullptr) {
    // The working directory belongs to the whole process, so it is restored for later tests.
    ASSERT_EQ(chdir(previous), 0);
  }
}
