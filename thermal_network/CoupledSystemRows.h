#pragma once
// The coupled conduction + network matrix while it is being stamped, held
// sparse. It gives the same numbers as a dense n x n matrix stamped in the
// same order: every position (i, j) below the diagonal keeps K[i][j] and
// K[j][i] apart, each summing its own stamps in stamp order, and the output
// averages a pair only when both halves are non-zero, as a dense matrix
// folded to its lower triangle does. Exact zeros off the diagonal are never
// stored (adding one changes no value that is ever read); NaN entries stay
// until the output, so the statistics see them as a dense matrix would.
#include <memory>
#include <string>
#include <vector>

#include "thermal_network/ThermalMatrixDiagnostics.h"

class SparseSymmetricMatrix;

namespace thermal_network {

class CoupledSystemRows {
 public:
  explicit CoupledSystemRows(int n = 0);

  // From a dense row-major n x n matrix (both triangles read).
  static CoupledSystemRows fromDense(const std::vector<double>& dense, int n);
  // From a lower-triangle profile (row starts 0-based with a final total,
  // columns 1-based ascending with the diagonal last), each value standing
  // for both mirrored entries.
  static CoupledSystemRows fromLowerProfile(int n, const std::vector<int>& rowStarts,
                                            const std::vector<int>& columns1Based, const double* values);

  int dimension() const { return static_cast<int>(diagonal.size()); }
  // Widens the matrix by zero rows and columns.
  void resize(int n);
  // K[row][column] += value.
  void add(int row, int column, double value);
  double diagonalAt(int i) const { return diagonal[i]; }
  // K[row][column] (0 for a position never stamped).
  double at(int row, int column) const;

  // Sum of every entry of each row, in ascending column order.
  std::vector<double> rowSums() const;
  ThermalMatrixDiagnostics diagnostics(const std::string& name) const;
  // The lower triangle with the diagonal last in each row.
  std::unique_ptr<SparseSymmetricMatrix> toSparse() const;
  std::size_t storedPairs() const;

 private:
  struct Entry {
    int column;    // below the row
    double lower;  // K[row][column]
    double upper;  // K[column][row]
  };
  Entry& entry(int row, int column);
  // For each row i, the positions (k, i) of later rows k, ascending: the
  // entries right of the diagonal of row i.
  void transposeIndex(std::vector<int>& starts, std::vector<const Entry*>& entries) const;

  std::vector<std::vector<Entry>> rows;
  std::vector<double> diagonal;
};

}  // namespace thermal_network
