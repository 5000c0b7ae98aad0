/*
 * Reduces a square matrix to a few figures on balance, symmetry and diagonal signs, and appends
 * such figures to a CSV table or starts a new one. The dense routine drives the accumulator row by
 * row: beginRow clears the row sums, the entries are folded in, endRow turns the sums into
 * extremes and counts, and finish hands out the result.
 */
#include "thermal_network/ThermalMatrixDiagnostics.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"

namespace thermal_network {

// The extremes start at the far ends of the double range, so the first diagonal passed to endRow
// replaces both.
DiagnosticsAccumulator::DiagnosticsAccumulator(int n, const std::string& name) {
  result.matrix_name = name;
  result.num_rows = n;
  result.min_diagonal = DBL_MAX;
  result.max_diagonal = -DBL_MAX;
}

void DiagnosticsAccumulator::addSymmetryPair(double a, double mirrored) {
  const double error = std::fabs(a - mirrored);
  if (error > result.max_symmetry_error) result.max_symmetry_error = error;
}

// Needs the whole row added first. A row 2, -1, -1 has rowSum 0 but absSum 4, so it is balanced
// and not counted as a zero row.
void DiagnosticsAccumulator::endRow(double diagonal) {
  const double magnitude = std::fabs(rowSum);
  if (magnitude > result.max_abs_row_sum) result.max_abs_row_sum = magnitude;
  result.l1_row_sum += magnitude;
  if (absSum == 0.0) ++result.zero_row_count;
  if (diagonal < result.min_diagonal) result.min_diagonal = diagonal;
  if (diagonal > result.max_diagonal) result.max_diagonal = diagonal;
  if (diagonal < 0.0) ++result.negative_diagonal_count;
}

ThermalMatrixDiagnostics computeDenseMatrixDiagnostics(const std::vector<double>* dense, int n,
                                                       const std::string& name) {
  ThermalMatrixDiagnostics empty;
  empty.matrix_name = name;
  empty.num_rows = n;
  // The product is formed in size_t because n * n would overflow an int from n = 46341 on.
  if (dense == nullptr || n <= 0 ||
      dense->size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
    return empty;
  const std::vector<double>& a = *dense;
  const std::size_t size = static_cast<std::size_t>(n);
  DiagnosticsAccumulator stats(n, name);
  for (std::size_t i = 0; i < size; ++i) {
    stats.beginRow();
    for (std::size_t j = 0; j < size; ++j) {
      const double value = a[i * size + j];
      stats.addEntry(value);
      if (j == i) continue;
      // Each pair is met twice, from (i, j) and from (j, i); a maximum is unchanged by that.
      stats.addSymmetryPair(value, a[j * size + i]);
      stats.addOffDiagonal(value);
    }
    stats.endRow(a[i * size + i]);
  }
  return stats.finish();
}

bool writeThermalMatrixDiagnosticsCsv(const char* path, const std::vector<ThermalMatrixDiagnostics>& rows,
                                      bool append) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path, append ? "a" : "w");
  if (file == nullptr) return false;
  if (!append)
    std::fputs("matrix_name,num_rows,max_abs_row_sum,l1_row_sum,max_symmetry_error,min_diagonal,"
               "max_diagonal,negative_diagonal_count,positive_offdiag_count,negative_offdiag_count,"
               "zero_row_count\n",
               file);
  for (const ThermalMatrixDiagnostics& row : rows)
    std::fprintf(file, "%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%d,%d,%d,%d\n", io::csvCell(row.matrix_name).c_str(),
                 row.num_rows, row.max_abs_row_sum, row.l1_row_sum, row.max_symmetry_error,
                 row.min_diagonal, row.max_diagonal, row.negative_diagonal_count,
                 row.positive_offdiag_count, row.negative_offdiag_count, row.zero_row_count);
  // The stream's error state has to be read before the close ends the stream.
  const bool written = !std::ferror(file);
  return io::closeWritten(file, path, written ? 0 : EIO);
}

}  // namespace thermal_network
