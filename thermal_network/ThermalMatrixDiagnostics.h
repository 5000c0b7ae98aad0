#pragma once
// A short statistical fingerprint of a conduction (or coupled) matrix at one
// stage of its assembly, so a user can see where the matrix lost symmetry,
// row-sum balance or positive diagonals; written to
// "thermal_matrix_diagnostics.csv", one row per stage.
#include <cmath>
#include <string>
#include <vector>

namespace thermal_network {

struct ThermalMatrixDiagnostics {
  std::string matrix_name;
  int num_rows = 0;
  double max_abs_row_sum = 0.0;
  double l1_row_sum = 0.0;
  double max_symmetry_error = 0.0;
  double min_diagonal = 0.0;
  double max_diagonal = 0.0;
  int negative_diagonal_count = 0;
  int positive_offdiag_count = 0;
  int negative_offdiag_count = 0;
  int zero_row_count = 0;
};

// Of a dense row-major n x n matrix. A null matrix, n <= 0 or a size other
// than n*n gives the name, n and zeros.
ThermalMatrixDiagnostics computeDenseMatrixDiagnostics(const std::vector<double>* dense, int n,
                                                       const std::string& name);
inline ThermalMatrixDiagnostics computeDenseMatrixDiagnostics(const std::vector<double>& dense,
                                                              int n, const std::string& name) {
  return computeDenseMatrixDiagnostics(&dense, n, name);
}

// Folds rows into the statistics: a row's entries in ascending column order
// (exact zeros may be left out: they change no sum), each off-diagonal
// value once, each off-diagonal pair at least once. Dense and sparse rows
// share these steps and so give the same numbers.
class DiagnosticsAccumulator {
 public:
  DiagnosticsAccumulator(int n, const std::string& name);
  void beginRow() { rowSum = 0.0; absSum = 0.0; }
  void addEntry(double value) {
    rowSum += value;
    absSum += std::fabs(value);
  }
  void addOffDiagonal(double value) {
    if (value > 0.0) ++result.positive_offdiag_count;
    if (value < 0.0) ++result.negative_offdiag_count;
  }
  void addSymmetryPair(double a, double mirrored);
  void endRow(double diagonal);
  const ThermalMatrixDiagnostics& finish() const { return result; }

 private:
  ThermalMatrixDiagnostics result;
  double rowSum = 0.0;
  double absSum = 0.0;
};

// Null path or a file that cannot be opened: false. With append off the file
// is created anew with its header; with append on rows are added at the end.
bool writeThermalMatrixDiagnosticsCsv(const char* path, const std::vector<ThermalMatrixDiagnostics>& rows,
                                      bool append);

}  // namespace thermal_network
