/*
 * Accumulates a square matrix as a dense diagonal plus, for each row, a column-sorted list of the
 * entries left of the diagonal, each holding both mirrored halves. The factories or add fill it,
 * and lookups rely on the sorted order. The row statistics walk a full row as its left entries,
 * the diagonal and then the entries to the right, which a transposed index built for that call
 * supplies. The conversion at the end folds each pair of halves into one value.
 */
#include "thermal_network/CoupledSystemRows.h"

#include <algorithm>
#include <cmath>

#include "linalg/SparseSymmetricMatrix.h"

namespace thermal_network {

CoupledSystemRows::CoupledSystemRows(int n) { resize(n); }

// Row i refers only to columns below i, so shrinking drops whole rows and leaves no entry pointing
// past the end. Growing keeps what was stamped, and a negative n counts as 0.
void CoupledSystemRows::resize(int n) {
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  rows.resize(size);
  diagonal.resize(size, 0.0);
}

CoupledSystemRows CoupledSystemRows::fromDense(const std::vector<double>& dense, int n) {
  CoupledSystemRows system(n);
  const std::size_t size = static_cast<std::size_t>(system.dimension());
  for (std::size_t i = 0; i < size; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const double a = dense[i * size + j];
      const double mirrored = dense[j * size + i];
      // One non-zero half is enough to store the pair, and NaN passes too because it compares
      // unequal to 0. Since j ascends, appending keeps the row sorted.
      if (a != 0.0 || mirrored != 0.0) system.rows[i].push_back({static_cast<int>(j), a, mirrored});
    }
    system.diagonal[i] = dense[i * size + i];
  }
  return system;
}

CoupledSystemRows CoupledSystemRows::fromLowerProfile(int n, const std::vector<int>& rowStarts,
                                                      const std::vector<int>& columns1Based,
                                                      const double* values) {
  CoupledSystemRows system(n);
  for (int i = 0; i < system.dimension(); ++i) {
    std::vector<Entry>& row = system.rows[i];
    // With rowStarts 0, 1, 3 and columns 1, 1, 2, row 1 covers p = 1 and 2: column 1 becomes j =
    // 0, left of the diagonal, and column 2 becomes j = 1, the diagonal itself.
    for (int p = rowStarts[i]; p < rowStarts[i + 1]; ++p) {
      const int j = columns1Based[p] - 1;
      const double value = values[p];
      if (j == i) {
        system.diagonal[i] = value;
      } else if (value != 0.0 || std::isnan(value)) {
        row.push_back({j, value, value});
      }
    }
  }
  return system;
}

// Needs row > column. The reference holds only until the next insertion into the same row, which
// may move its entries.
CoupledSystemRows::Entry& CoupledSystemRows::entry(int row, int column) {
  std::vector<Entry>& entries = rows[row];
  // A column past the last one is appended without a search. In a row holding columns 1 and 4,
  // column 6 takes this path, while column 2 is inserted between them below.
  if (entries.empty() || entries.back().column < column) {
    entries.push_back({column, 0.0, 0.0});
    return entries.back();
  }
  auto place = std::lower_bound(entries.begin(), entries.end(), column,
                                [](const Entry& e, int c) { return e.column < c; });
  if (place == entries.end() || place->column != column) place = entries.insert(place, {column, 0.0, 0.0});
  return *place;
}

void CoupledSystemRows::add(int row, int column, double value) {
  if (row == column) {
    diagonal[row] += value;
    return;
  }
  if (value == 0.0) return;
  // Both orders reach the same entry: (5, 2) adds to lower and (2, 5) to upper of column 2 in row
  // 5. A stamp on one side leaves the other half as it was.
  if (row > column)
    entry(row, column).lower += value;
  else
    entry(column, row).upper += value;
}

double CoupledSystemRows::at(int row, int column) const {
  if (row == column) return diagonal[row];
  const int i = std::max(row, column);
  const int j = std::min(row, column);
  const std::vector<Entry>& entries = rows[i];
  auto place = std::lower_bound(entries.begin(), entries.end(), j,
                                [](const Entry& e, int c) { return e.column < c; });
  if (place == entries.end() || place->column != j) return 0.0;
  return row > column ? place->lower : place->upper;
}

std::size_t CoupledSystemRows::storedPairs() const {
  std::size_t count = 0;
  for (const std::vector<Entry>& row : rows) count += row.size();
  return count;
}

void CoupledSystemRows::transposeIndex(std::vector<int>& starts, std::vector<const Entry*>& entries) const {
  const int n = dimension();
  starts.assign(static_cast<std::size_t>(n) + 1, 0);
  // Counts go one slot late so that the running sum turns them into starts. Entries (1,0), (2,0)
  // and (2,1) with n = 3 count as 0, 2, 1, 0 and sum to 0, 2, 3, 3: two entries right of row 0,
  // one of row 1, none of row 2.
  for (const std::vector<Entry>& row : rows)
    for (const Entry& e : row) ++starts[e.column + 1];
  for (int i = 0; i < n; ++i) starts[i + 1] += starts[i];
  entries.assign(static_cast<std::size_t>(starts[n]), nullptr);
  std::vector<int> next(starts.begin(), starts.end() - 1);
  // The stored pointers lead into rows, so the index is void once an entry is inserted or the
  // matrix resized.
  for (const std::vector<Entry>& row : rows)  // rows ascending, so each column list is too
    for (const Entry& e : row) entries[next[e.column]++] = &e;
}

std::vector<double> CoupledSystemRows::rowSums() const {
  std::vector<int> starts;
  std::vector<const Entry*> right;
  transposeIndex(starts, right);
  std::vector<double> sums(diagonal.size(), 0.0);
  for (int i = 0; i < dimension(); ++i) {
    double sum = 0.0;
    for (const Entry& e : rows[i]) sum += e.lower;
    sum += diagonal[i];
    // The upper half of an entry (k, i) is K[i][k], so this completes row i with its columns above
    // i.
    for (int p = starts[i]; p < starts[i + 1]; ++p) sum += right[p]->upper;
    sums[i] = sum;
  }
  return sums;
}

ThermalMatrixDiagnostics CoupledSystemRows::diagnostics(const std::string& name) const {
  const int n = dimension();
  if (n <= 0) return computeDenseMatrixDiagnostics(nullptr, n, name);
  std::vector<int> starts;
  std::vector<const Entry*> right;
  transposeIndex(starts, right);
  DiagnosticsAccumulator stats(n, name);
  for (int i = 0; i < n; ++i) {
    stats.beginRow();
    for (const Entry& e : rows[i]) {
      stats.addEntry(e.lower);
      stats.addOffDiagonal(e.lower);
      // Each mirrored pair is reported once, from the row where it lies left of the diagonal; the
      // loop over the right side leaves it out, or it would count twice.
      stats.addSymmetryPair(e.lower, e.upper);
    }
    stats.addEntry(diagonal[i]);
    for (int p = starts[i]; p < starts[i + 1]; ++p) {
      stats.addEntry(right[p]->upper);
      stats.addOffDiagonal(right[p]->upper);
    }
    stats.endRow(diagonal[i]);
  }
  return stats.finish();
}

std::unique_ptr<SparseSymmetricMatrix> CoupledSystemRows::toSparse() const {
  const int n = dimension();
  std::vector<int> rowStarts(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> columns;
  std::vector<double> values;
  const std::size_t reserve = storedPairs() + diagonal.size();
  columns.reserve(reserve);
  values.reserve(reserve);
  for (int i = 0; i < n; ++i) {
    for (const Entry& e : rows[i]) {
      // Halves 4 and 6 give 5, but 4 and 0 give 4: a pair stamped on one side only keeps its full
      // value instead of being halved.
      const double value = (e.lower != 0.0 && e.upper != 0.0) ? (e.lower + e.upper) / 2.0 : e.lower + e.upper;
      // Halves such as 3 and -3 cancel and are dropped here, so the reserved size is an upper
      // bound.
      if (value == 0.0 || std::isnan(value)) continue;
      columns.push_back(e.column);
      values.push_back(value);
    }
    // Stored even when it is 0, so that each row is non-empty and ends with its diagonal.
    columns.push_back(i);
    values.push_back(diagonal[i]);
    rowStarts[i + 1] = static_cast<int>(columns.size());
  }
  auto matrix = std::make_unique<SparseSymmetricMatrix>();
  matrix->assign(std::move(rowStarts), std::move(columns), std::move(values));
  return matrix;
}

}  // namespace thermal_network
