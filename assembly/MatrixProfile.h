#pragma once
// The sparsity pattern of the assembled finite-element system: its lower
// triangle row by row, 1-based columns ascending and unique within a row,
// each row ending with its own diagonal. Every matrix assembled for a run is
// a plain array of doubles, one per position of this pattern.
#include <memory>
#include <optional>
#include <vector>


namespace fem {
class ElementSet;
}

namespace matrix {

class MatrixProfile {
 public:
  // Per-element number buffer of the scalar pattern (27 nodes, one unknown each).
  static constexpr int MAX_SCALAR_NUMBERS = 27;
  // Per-element number buffer of the structural pattern (27 nodes, x y z).
  static constexpr int MAX_STRUCTURAL_NUMBERS = 81;

  explicit MatrixProfile(int n);
  MatrixProfile(const MatrixProfile&) = delete;
  MatrixProfile& operator=(const MatrixProfile&) = delete;

  // Scalar pattern: the type-0 unknowns of every volume element, then the index.
  void setGlobalMatrixProfile(fem::ElementSet* elements);
  // Displacement pattern: volume elements, plane elements of a 2D model and
  // the nodes of cylindrical penalty constraints, then the index.
  void setGlobalMatrixProfileStructural(fem::ElementSet* elements);
  // Enters every pair of one set of equation numbers into the pattern being
  // built. Equal numbers add nothing.
  void putSymmetricNoInList(int count, const int* numbers);
  // Builds row counts, row starts and columns from the pairs entered so far
  // (each pair once, columns ascending); returns the entry count.
  int setProfileIndex();
  // 0-based position of entry (p, q), searched in row max(p, q) for column
  // min(p, q); the diagonal for p == q when the row has no such column; -1
  // for an off-diagonal pair that the pattern does not hold.
  int locate(int p, int q) const;
  // locate() of every pair of one set of numbers at once: positions[i * count
  // + j] = locate(numbers[i], numbers[j]) for j <= i. Each row is walked
  // once for all its columns of the set.
  void locateSet(int count, const int* numbers, int* positions) const;

  // The conduction (permittivity) matrix, film-coefficient terms included,
  // from the element-matrix scratch file. Nothing when the file cannot be read.
  // Keeps the right-hand side's share of the given values, moved over from
  // the same records, for assembleRhsVector.
  std::optional<std::vector<double>> assembleHmatrix();
  // The right-hand side: eliminated given values and every source load.
  // The given values come from the share assembleHmatrix kept (the file is
  // then not read again), else from the element-matrix scratch file.
  // Nothing when that file cannot be read.
  std::optional<std::vector<double>> assembleRhsVector();

  // The stiffness matrix of a structural run: volume elements from the
  // scratch file, plane elements of a 2D model. Nothing when the scratch
  // file cannot be read.
  std::optional<std::vector<double>> assembleHmatrixStructural();
  // The structural load vector: given displacements moved across, nodal
  // loads, tractions, pressures and the centrifugal load. Nothing when a
  // scratch file it needs cannot be read.
  std::optional<std::vector<double>> assembleRhsVectorStructural();

  // What the mass assembly did: skipped (not a 2D model), elements with a
  // positive density, of which lumped by the scaled consistent diagonal.
  struct MassAssemblySummary {
    bool skipped = false;
    int elements = 0;
    int hrzElements = 0;
  };
  // The mass matrix of a structural modal run: lumped or consistent mass of
  // the plane elements of a 2D model; zeros, with a skip line, for any other
  // model.
  std::vector<double> assembleMassMatrixStructural(MassAssemblySummary* summary = nullptr);

  // Adds v at (p, q) by the rule of locate(); an off-diagonal pair outside
  // the pattern is dropped.
  void add(std::vector<double>& values, int p, int q, double v) const {
    const int position = locate(p, q);
    if (position >= 0) values[static_cast<std::size_t>(position)] += v;
  }

  // Adds the element matrix entry of the local pair (r, c), c <= r, at
  // (p, q). An entry off the element's diagonal stands for its mirror (c, r)
  // too: where both land on one global entry (a node the element lists
  // twice, or two nodes sharing one unknown) it is added twice, so that the
  // element matrix enters whole and its rows keep their sums.
  void addElementEntry(std::vector<double>& values, int p, int q, bool offElementDiagonal, double v) const {
    add(values, p, q, offElementDiagonal && p == q ? 2.0 * v : v);
  }

  int dimension() const { return n; }
  int entryCount() const { return no_entries; }
  const std::vector<int>& rowStarts() const { return rowStart; }
  const std::vector<int>& columns() const { return column; }
  // Hands the column array over and leaves the profile without one: for the
  // end of a build, when nothing locates in it any more.
  std::vector<int> takeColumns() {
    std::vector<int> taken;
    taken.swap(column);
    return taken;
  }
  const std::vector<int>& rowCounts() const { return rowCount; }

  const int storageMode = 1;  // lower triangle, diagonal last

 private:
  int n;
  int no_entries = 0;
  std::vector<int> column;    // 1-based, one per position
  std::vector<int> rowCount;  // n
  std::vector<int> rowStart;  // n + 1, 0-based positions
  // Room for the numbers of every volume element of the set.
  void reserveSets(const fem::ElementSet& elements, int unknownsPerNode);
  // The sets of numbers as entered, one after another, and where each ends:
  // a set stands for all its pairs, so the pattern is built from the sets
  // around each row rather than from a list of every pair.
  std::vector<int> pendingNumbers;
  std::vector<std::size_t> pendingEnds;
  // What assembleHmatrix moved over of the given values, until
  // assembleRhsVector takes it.
  std::optional<std::vector<double>> givenValueShares;
};

}  // namespace matrix
