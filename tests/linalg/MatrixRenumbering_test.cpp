/*
 * Exercises the renumbering of sparse symmetric systems, from the neighbour lists of a matrix
 * through an order to the permuted matrix, right-hand side and solution. Small hand-made graphs
 * pin down exact orders; grid matrices are checked through dense copies, Cholesky factor sizes and
 * Eigen solutions. A permutation maps new to old: entry i names the old unknown that lands in
 * place i.
 */
#include "linalg/MatrixRenumbering.h"

#include <Eigen/SparseCholesky>
#include <set>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Logs.h"

using linalgtest::fromLower;
using matrix::MatrixRenumbering;
using testsupport::readFile;
using testsupport::ScratchDir;

namespace {

std::vector<int> rcmOf(const SparseSymmetricMatrix& m) {
  matrix::Adjacency adj;
  SparseSymmetricMatrix copy = m;
  MatrixRenumbering::buildAdjacencyFromSparse(copy, adj);
  std::vector<int> perm;
  MatrixRenumbering::computeRcmOrder(adj, perm);
  return perm;
}

// An edge may name its ends in either order: the larger index becomes the row, so {1, 3} is stored
// as entry (3, 1) of the lower triangle.
SparseSymmetricMatrix pattern(int n, const std::vector<std::pair<int, int>>& edges) {
  linalgtest::Lower e;
  for (int i = 0; i < n; ++i) e[{i, i}] = 4.0;
  for (auto [a, b] : edges) e[{std::max(a, b), std::min(a, b)}] = -1.0;
  return fromLower(n, e);
}

// NaturalOrdering makes Eigen factorise in the order it is given; its default AMD ordering would
// permute again and hide the effect of the order under test.
long choleskyFill(const SparseSymmetricMatrix& m) {
  Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>> llt(
      linalgtest::toEigen(m));
  Eigen::SparseMatrix<double> l = llt.matrixL();
  return l.nonZeros();
}

}  // namespace

TEST(MatrixRenumbering, RcmOrderCases) {
  EXPECT_EQ(rcmOf(pattern(3, {{0, 1}, {1, 2}})), (std::vector<int>{2, 1, 0}));
  // Without edges the unknowns are visited by index, and the reversal runs over the whole list,
  // not within each component.
  EXPECT_EQ(rcmOf(pattern(4, {})), (std::vector<int>{3, 2, 1, 0}));
  // Two components: 0-2 and 1-3-4 (3 in the middle); each searched from its own least-degree start.
  EXPECT_EQ(rcmOf(pattern(5, {{0, 2}, {1, 3}, {3, 4}})), (std::vector<int>{4, 3, 1, 2, 0}));
  // Starts at 2, the only unknown of degree 1; 0's neighbours 1 and 3 (degree 2 both) follow by index.
  EXPECT_EQ(rcmOf(pattern(5, {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {3, 4}})), (std::vector<int>{4, 3, 1, 0, 2}));
}

TEST(MatrixRenumbering, AdjacencyListsEveryNeighbourOnceInAscendingOrder) {
  for (const SparseSymmetricMatrix& m : {linalgtest::randomGraph(60, 4, 3), linalgtest::laplacian3d(3, 4, 2)}) {
    // Rows are read up to but not including the diagonal, and a stored entry (i, j) makes both
    // unknowns neighbours. The sets sort and drop repeats.
    std::vector<std::set<int>> expected(m.dim);
    for (int i = 0; i < m.dim; ++i)
      for (int k = m.rowStart[i]; k < m.diagIndex[i]; ++k) {
        expected[i].insert(m.col[k]);
        expected[m.col[k]].insert(i);
      }
    SparseSymmetricMatrix copy = m;
    matrix::Adjacency adj;
    MatrixRenumbering::buildAdjacencyFromSparse(copy, adj);
    ASSERT_EQ(adj.size(), m.dim);
    for (int v = 0; v < m.dim; ++v)
      EXPECT_EQ(std::vector<int>(adj.begin(v), adj.end(v)), std::vector<int>(expected[v].begin(), expected[v].end()))
          << "unknown " << v;
  }
}

TEST(MatrixRenumbering, PermutationHelpers) {
  std::vector<int> p = {1, 2, 3};
  EXPECT_TRUE(MatrixRenumbering::normalizeOneBasedPermutation(p));
  EXPECT_EQ(p, (std::vector<int>{0, 1, 2}));
  // The values now start at 0, so they are no permutation of 1 .. 3 and must come back untouched.
  EXPECT_FALSE(MatrixRenumbering::normalizeOneBasedPermutation(p));
  EXPECT_EQ(p, (std::vector<int>{0, 1, 2}));
  std::vector<int> twice = {1, 1, 3};
  EXPECT_FALSE(MatrixRenumbering::normalizeOneBasedPermutation(twice));
  EXPECT_EQ(twice, (std::vector<int>{1, 1, 3}));
  // The first 0 stays; the second repeats it and 5 is out of range for three entries, so their
  // slots take the missing 1 and 2.
  std::vector<int> partial = {0, 0, 5};
  EXPECT_TRUE(MatrixRenumbering::repairPartialPermutation(partial));
  EXPECT_EQ(partial, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(MatrixRenumbering::isValidPermutation({}));
  EXPECT_FALSE(MatrixRenumbering::isValidPermutation({0, 2}));
}

TEST(MatrixRenumbering, AppliedPermutationIsPAPt) {
  SparseSymmetricMatrix m = linalgtest::laplacian3d(4, 3, 3, true);
  const Eigen::MatrixXd before = linalgtest::toDense(m);
  const std::vector<int> perm = rcmOf(m);
  ASSERT_TRUE(MatrixRenumbering::applyPermutationToSparseSymmetric(m, perm));
  std::string why;
  ASSERT_TRUE(m.checkStructure(why)) << why;
  const Eigen::MatrixXd after = linalgtest::toDense(m);
  for (int i = 0; i < m.dim; ++i)
    for (int j = 0; j < m.dim; ++j) ASSERT_EQ(after(i, j), before(perm[i], perm[j]));
  EXPECT_FALSE(MatrixRenumbering::applyPermutationToSparseSymmetric(m, {0, 1}));
}

TEST(MatrixRenumbering, AmdGivesLessFillThanTheNaturalOrder) {
  ScratchDir scratch;
  utility::Checker checker;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(8, 7, 6);
  matrix::Adjacency adj;
  MatrixRenumbering::buildAdjacencyFromSparse(m, adj);
  std::vector<int> perm;
  ASSERT_TRUE(MatrixRenumbering::computeAmdOrder(adj, perm));
  ASSERT_TRUE(MatrixRenumbering::isValidPermutation(perm));
  // rfind at position 0 tests for a prefix, which leaves the text from the nnz value onwards open;
  // n is 8 x 7 x 6 = 336.
  EXPECT_EQ(readFile("check").rfind("AMD graph stats: n=336, isolated=0\nAMD attempt[full+diag]: status=0, nnz=", 0),
            0u);
  SparseSymmetricMatrix amd = m;
  ASSERT_TRUE(MatrixRenumbering::applyPermutationToSparseSymmetric(amd, perm));
  EXPECT_LT(choleskyFill(amd), choleskyFill(m));
}

TEST(MatrixRenumbering, RenumberedSystemMapsBackToTheSameSolution) {
  ScratchDir scratch;
  utility::Outputter outputter;
  const SparseSymmetricMatrix original = linalgtest::laplacian3d(5, 4, 3, true);
  const std::vector<double> rhs = linalgtest::randomVector(original.dim, 9);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> direct(linalgtest::toEigen(original));
  const Eigen::VectorXd exact = direct.solve(Eigen::Map<const Eigen::VectorXd>(rhs.data(), original.dim));
  const struct {
    int mode;
    const char* line;
  } modes[] = {{1, "Renumbering mode: RCM\n"}, {7, "Renumbering mode: RCM\n"}, {2, "Renumbering mode: AMD\n"}};
  auto renumbering = MatrixRenumbering::create();
  for (const auto& c : modes) {
    SparseSymmetricMatrix m = original;
    Vector b(m.dim);
    b.data = rhs;
    std::vector<int> perm;
    // Starts as true, so the check below fails unless the call clears it.
    bool fallback = true;
    ASSERT_TRUE(renumbering->precondition(m, b, c.mode, perm, fallback));
    EXPECT_FALSE(fallback);
    if (c.mode == 7) {
      EXPECT_EQ(perm, rcmOf(original));
    }
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> permuted(linalgtest::toEigen(m));
    Vector x(m.dim);
    Eigen::Map<Eigen::VectorXd>(x.data.data(), m.dim) =
        permuted.solve(Eigen::Map<const Eigen::VectorXd>(b.data.data(), m.dim));
    renumbering->postcondition(x, perm);
    // The two factorisations eliminate in different orders and round differently, hence a relative
    // tolerance.
    EXPECT_LT((Eigen::Map<Eigen::VectorXd>(x.data.data(), m.dim) - exact).norm(), 1e-10 * exact.norm());
    EXPECT_NE(readFile("output").find(c.line), std::string::npos);
  }
  SparseSymmetricMatrix untouched = original;
  Vector b(untouched.dim);
  std::vector<int> perm;
  bool fallback = false;
  EXPECT_FALSE(renumbering->precondition(untouched, b, 0, perm, fallback));
  EXPECT_TRUE(perm.empty());
  EXPECT_EQ(untouched.col, original.col);
  // precondition then postcondition with the same permutation is the identity.
  Vector v(original.dim);
  v.data = rhs;
  const std::vector<int> p = rcmOf(original);
  // Place i receives v[p[i]], and the way back writes place i to p[i]. Values are moved, not
  // recomputed, so the comparison can be exact.
  MatrixRenumbering::permuteRhs(v, p);
  MatrixRenumbering::backmapSolution(v, p);
  EXPECT_EQ(v.data, rhs);
}
