/*
 * Stores, multiplies, reads and writes a symmetric matrix held as its lower triangle by rows. The
 * text and index readers build plain arrays, hand them to assign and then run checkStructure; the
 * binary reader fills the members directly before the same check; the MatrixMarket reader sorts
 * its entries in a map and lays them out itself. product, findPosition and the writer rely on the
 * storage rules without testing them, so a matrix whose reader returned false must not be used. An
 * index file brings only the pattern, and setElements can supply the values afterwards.
 */
#include "linalg/SparseSymmetricMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/FreeFormattedWriter.h"
#include "core/io/ReadableFile.h"
#include "linalg/CountedItems.h"
#include "linalg/DiagonalScaler.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/MatrixMarketLines.h"

// Computes y = A x in one pass, using each off-diagonal entry for its own row and, mirrored, for
// the row of its column. x and y must be different vectors of at least dim values, because y is
// cleared first. For rows (2) and (1, 3) with x = (1, 2), row 0 gives y0 = 2; row 1 adds 1*2 to
// y0, making 4, and sets y1 = 3*2 + 1*1 = 7.
Vector* SparseSymmetricMatrix::product(Vector* x, Vector* y) {
  if (y == nullptr) return nullptr;
  if (dim < 1) return y;
  double* out = y->data.data();
  const double* in = x->data.data();
  std::fill(out, out + dim, 0.0);
  const int* rs = rowStart.data();
  const int* di = diagIndex.data();
  const int* cl = col.data();
  const double* a = lower.data();
  for (int i = 0; i < dim; ++i) {
    double s = 0.0;
    const double xi = in[i];
    for (int k = rs[i]; k < di[i]; ++k) {
      const int c = cl[k];
      out[c] += a[k] * xi;
      s += a[k] * in[c];
    }
    out[i] += a[di[i]] * xi + s;
  }
  return y;
}

// Scans one row for the entry and returns its position in col and lower, or -1 with an error
// printed. The larger index is taken as the row, so (0, 2) and (2, 0) find the same place.
int SparseSymmetricMatrix::findPosition(int i, int j) const {
  if (i < 0 || j < 0 || i >= dim || j >= dim) {
    utility::Error::printError("SparseSymmetricMatrix: index out of bounds (%d, %d)\n", i, j);
    return -1;
  }
  const int r = std::max(i, j);
  const int c = std::min(i, j);
  for (int k = rowStart[r]; k <= diagIndex[r]; ++k) {
    if (col[k] == c) return k;
  }
  utility::Error::printError("SparseSymmetricMatrix: index out of bounds (%d, %d)\n", r, c);
  return -1;
}

// A value outside the pattern is dropped after the printed error; the pattern itself never grows
// here.
void SparseSymmetricMatrix::setLower(int i, int j, double value) {
  const int k = findPosition(i, j);
  if (k >= 0) lower[k] = value;
}

// An entry outside the pattern reads as 0.
double SparseSymmetricMatrix::getLower(int i, int j) {
  const int k = findPosition(i, j);
  return k >= 0 ? lower[k] : 0.0;
}

// Reads len values in storage order, row by row with the diagonal last, so the pattern must be in
// place first. A failed read leaves the values before it already overwritten.
bool SparseSymmetricMatrix::setElements(io::FreeFormattedReader* reader) {
  if (reader == nullptr) return false;
  // The values are absent after readQNDCoeffOfMatrix, which clears them.
  if (static_cast<int>(lower.size()) != len) lower.assign(len, 0.0);
  std::string why;
  for (int k = 0; k < len; ++k) {
    if (!matrixfiles::readCountedDouble(*reader, lower[k], "value", why))
      return matrixfiles::corrupt(reader->getPath(), "coefficient file", why);
  }
  return true;
}

std::unique_ptr<Preconditioner> SparseSymmetricMatrix::getPreconditioner() {
  return std::make_unique<ICPreconditioner>(*this);
}

std::unique_ptr<Scaler> SparseSymmetricMatrix::getDiagonalScaling() {
  return std::make_unique<DiagonalScaler>(dim, rowStart.data(), diagIndex.data(), col.data(),
                                          lower.data(), nullptr);
}

// Places each diagonal index at the end of its row without looking at the columns, so untrusted
// arrays need checkStructure afterwards. Row starts {0, 1, 3} give dim 2 and diagonal indices {0,
// 2}.
void SparseSymmetricMatrix::assign(std::vector<int> rowStarts, std::vector<int> columns,
                                   std::vector<double> values) {
  rowStart = std::move(rowStarts);
  col = std::move(columns);
  lower = std::move(values);
  dim = rowStart.empty() ? 0 : static_cast<int>(rowStart.size()) - 1;
  len = static_cast<int>(col.size());
  diagIndex.assign(dim, 0);
  for (int i = 0; i < dim; ++i) diagIndex[i] = rowStart[i + 1] - 1;
}

// The tests run in an order that keeps the later ones within bounds: array sizes first, then the
// two ends of rowStart, then each row. Rows and columns in the messages count from 1.
bool SparseSymmetricMatrix::checkStructure(std::string& why) const {
  char text[160];
  auto fail = [&](const char* format, int a, int b) {
    std::snprintf(text, sizeof text, format, a, b);
    why = text;
    return false;
  };
  if (dim < 0 || len < 0) return fail("negative size (dim %d, len %d)", dim, len);
  if (static_cast<int>(rowStart.size()) != dim + 1 || static_cast<int>(diagIndex.size()) != dim ||
      static_cast<int>(col.size()) != len || static_cast<int>(lower.size()) != len)
    return fail("array sizes do not match dim %d and len %d", dim, len);
  if (dim == 0) return len == 0 ? true : fail("len %d for dim %d", len, dim);
  if (rowStart[0] != 0) return fail("row start of row %d is %d, not 0", 1, rowStart[0]);
  if (rowStart[dim] != len) return fail("last row start %d differs from len %d", rowStart[dim], len);
  for (int i = 0; i < dim; ++i) {
    const int begin = rowStart[i];
    const int end = rowStart[i + 1];
    // An empty row fails here too, since each row must hold at least its diagonal; col[end - 1]
    // below depends on this test.
    if (end <= begin || end > len) return fail("row %d has an invalid row start %d", i + 1, end);
    if (diagIndex[i] != end - 1) return fail("row %d has diagonal index %d", i + 1, diagIndex[i]);
    if (col[end - 1] != i) return fail("row %d does not end with its diagonal (column %d)", i + 1, col[end - 1] + 1);
    for (int k = begin; k < end - 1; ++k) {
      // Strictly ascending columns that end at the diagonal i leave all the earlier ones below i,
      // so no separate upper limit is needed.
      if (col[k] < 0 || col[k] >= col[k + 1])
        return fail("row %d has columns out of order or out of range at column %d", i + 1, col[k] + 1);
    }
  }
  return true;
}

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Replaces out with count elements read raw from the file; a short read returns false.
template <typename T>
bool readArray(FILE* f, std::vector<T>& out, long count) {
  out.assign(count, T());
  if (count == 0) return true;
  return std::fread(out.data(), sizeof(T), count, f) == static_cast<size_t>(count);
}

}  // namespace

bool SparseSymmetricMatrix::readMatrixBinaryData(const char* path) {
  std::string why;
  if (readMatrixBinaryData(path, why)) return true;
  if (!why.empty()) utility::Error::printError("%s: corrupt binary matrix file (%s)\n", path, why.c_str());
  return false;
}

// Reads two 32-bit counts, dim and len, followed by the four arrays as raw memory, so the file
// must match this machine's integer size and byte order.
bool SparseSymmetricMatrix::readMatrixBinaryData(const char* path, std::string& why) {
  why.clear();
  FilePtr f(io::openRead(path));
  if (!f) return false;
  int32_t header[2];
  if (std::fread(header, sizeof(int32_t), 2, f.get()) != 2) {
    why = "the file is shorter than its two counts";
    return false;
  }
  if (header[0] <= 0 || header[1] <= 0) {
    why = "its counts dim " + std::to_string(header[0]) + " and len " + std::to_string(header[1]) + " are not positive";
    return false;
  }
  // The size must match the header exactly, so a corrupt count never makes a
  // huge allocation and a truncated or padded file is refused.
  const long long expected = 12LL + 8LL * header[0] + 12LL * header[1];
  if (std::fseek(f.get(), 0, SEEK_END) != 0) {
    why = "it cannot be sized";
    return false;
  }
  const long long actual = std::ftell(f.get());
  // For dim 2 and len 3 the size is 12 + 16 + 36 = 64 bytes: two counts, three row starts, two
  // diagonal indices and three columns of 4 bytes each, then three 8-byte values.
  if (actual != expected) {
    why = std::to_string(actual) + " bytes, expected " + std::to_string(expected) + " for dim " +
          std::to_string(header[0]) + ", len " + std::to_string(header[1]) +
          (actual < expected ? ": the file is cut short" : ": the file is longer than its counts");
    return false;
  }
  std::fseek(f.get(), 8, SEEK_SET);
  // From here on the matrix is overwritten, so a read error or a failed structure check does not
  // bring back its earlier contents.
  dim = header[0];
  len = header[1];
  if (!readArray(f.get(), rowStart, dim + 1L) || !readArray(f.get(), diagIndex, dim) ||
      !readArray(f.get(), col, len) || !readArray(f.get(), lower, len)) {
    why = "a read error";
    return false;
  }
  if (!checkStructure(why)) return false;
  return true;
}

bool SparseSymmetricMatrix::readMatrixMarketData(const char* path) {
  std::string why;
  if (readMatrixMarketData(path, why)) return true;
  if (!why.empty()) utility::Error::printError("%s: corrupt MatrixMarket matrix file (%s)\n", path, why.c_str());
  return false;
}

namespace {

// The solve takes one triangle for the matrix. A file that gives both (as
// the system build writes its matrix) must give the same matrix in each, up
// to round-off, or the solve would take a matrix the file does not hold; a
// file of one triangle is read as its mirror. Missing entries of a file of
// both triangles are zeros.
template <class Places>
bool matchingTriangles(const Places& places, std::string& why) {
  bool lower = false, upper = false;
  double largest = 0.0;
  for (const auto& [key, p] : places) {
    if (key.first == key.second) continue;
    lower = lower || p.hasLow;
    upper = upper || p.hasUp;
    largest = std::max({largest, std::fabs(p.low), std::fabs(p.up)});
  }
  // With entries on one side of the diagonal only, there is nothing to compare.
  if (!lower || !upper) return true;
  // The first differing pair in file order, named by its line.
  int firstLine = 0;
  for (const auto& [key, p] : places) {
    if (key.first == key.second) continue;
    // The first term allows for round-off relative to the pair, the second for tiny entries beside
    // large ones. With a largest entry of 1e6 the second is 1e-8, so 1e-9 against a missing mirror
    // entry still passes.
    const double tolerance = 1e-10 * std::max(std::fabs(p.low), std::fabs(p.up)) + 1e-14 * largest;
    if (std::fabs(p.low - p.up) <= tolerance) continue;
    // Takes the earlier line of the sides that are given. The map runs in matrix order, not file
    // order, so the loop visits all pairs and keeps the smallest line.
    const int line = p.hasLow && (!p.hasUp || p.lowLine < p.upLine) ? p.lowLine : p.upLine;
    if (firstLine != 0 && line > firstLine) continue;
    firstLine = line;
    const std::string low = "(" + std::to_string(key.first + 1) + ", " + std::to_string(key.second + 1) + ")";
    const std::string up = "(" + std::to_string(key.second + 1) + ", " + std::to_string(key.first + 1) + ")";
    const auto side = [](const std::string& at, bool given, double value, int on) {
      return given ? at + " = " + io::Converter::toString(value, "%.15g") + " (line " + std::to_string(on) + ")"
                   : at + " is not given (0)";
    };
    why = "line " + std::to_string(line) + ": the file gives both triangles but " +
          side(up, p.hasUp, p.up, p.upLine) + " differs from " + side(low, p.hasLow, p.low, p.lowLine) +
          "; the solve takes a symmetric matrix";
  }
  return firstLine == 0;
}

}  // namespace

// Gathers all entries in a map and checks them before the first member is changed, so a refused
// file leaves the matrix as it was. An empty reason after a failure means that the file could not
// be opened.
bool SparseSymmetricMatrix::readMatrixMarketData(const char* path, std::string& why) {
  why.clear();
  matrixfiles::MatrixMarketLines lines(path);
  if (!lines.isOpen()) return false;
  if (!lines.readHeader(why)) return false;
  // The size line: the first line that carries fields.
  long long rows = 0, cols = 0, entries = 0;
  if (!lines.next(why)) {
    if (why.empty()) why = "no size line of positive rows, columns and entries";
    return false;
  }
  if (lines.fieldCount() != 3) {
    why = lines.place() + "the size line holds " + std::to_string(lines.fieldCount()) +
          " fields; it is \"rows columns entries\"";
    return false;
  }
  if (!lines.integer(0, "row count", rows, why) || !lines.integer(1, "column count", cols, why) ||
      !lines.integer(2, "entry count", entries, why))
    return false;
  if (rows <= 0 || cols <= 0 || entries <= 0) {
    why = "no size line of positive rows, columns and entries";
    return false;
  }
  if (rows > 0x7fffffff || rows != cols) {
    why = "the size line gives " + std::to_string(rows) + " rows and " + std::to_string(cols) + " columns";
    return false;
  }
  // The places grow as entry lines are read: what is reserved follows what
  // the file holds, whatever its size line claims.
  struct Place {
    double low = 0.0, up = 0.0;
    bool hasLow = false, hasUp = false;
    int lowLine = 0, upLine = 0;  // of the first entry of either side
  };
  // The key is (larger index, smaller index), counted from 0. Its sorted order is the storage
  // order: row by row, columns ascending, diagonal last.
  std::map<std::pair<int, int>, Place> places;
  long long counted = 0;
  while (lines.next(why)) {
    // Every line is an entry the size line counts: one more is a count
    // that does not say what the file holds.
    if (counted == entries) {
      why = lines.place() + "an entry line after the " + std::to_string(entries) + " entries the size line announces";
      return false;
    }
    if (lines.fieldCount() != 3) {
      why = lines.place() + "an entry line holds \"row column value\", this one " +
            std::to_string(lines.fieldCount()) + " fields";
      return false;
    }
    long long i = 0, j = 0;
    double v = 0.0;
    if (!lines.integer(0, "row", i, why) || !lines.integer(1, "column", j, why) || !lines.real(2, "value", v, why))
      return false;
    if (i < 1 || j < 1 || i > rows || j > rows) {
      why = lines.place() + "the entry (" + std::to_string(i) + ", " + std::to_string(j) + ") lies outside the " +
            std::to_string(rows) + " x " + std::to_string(rows) + " matrix";
      return false;
    }
    ++counted;
    // The entry (1, 3) gets the key (2, 0) and fills the upper side; (3, 1) gets the same key and
    // fills the lower side. A diagonal entry counts as lower.
    Place& p = places[{static_cast<int>(std::max(i, j) - 1), static_cast<int>(std::min(i, j) - 1)}];
    // An entry given again would be summed into a matrix the file does not
    // write down; the mirror (j, i) is the other triangle, not a repeat.
    const bool again = i >= j ? p.hasLow : p.hasUp;
    if (again) {
      why = lines.place() + "the entry (" + std::to_string(i) + ", " + std::to_string(j) + ") again (first on line " +
            std::to_string(i >= j ? p.lowLine : p.upLine) + ")";
      return false;
    }
    if (i >= j) {
      p.low += v;
      if (!p.hasLow) p.lowLine = lines.lineNumber();
      p.hasLow = true;
    } else {
      p.up += v;
      if (!p.hasUp) p.upLine = lines.lineNumber();
      p.hasUp = true;
    }
  }
  // The loop ends both at the end of the file and on a bad line; only the reason tells them apart.
  if (!why.empty()) return false;
  if (!matchingTriangles(places, why)) return false;
  if (counted < entries) {
    why = "the size line announces " + std::to_string(entries) + " entries, the file holds " +
          std::to_string(counted) + ": the file is cut short";
    return false;
  }
  // Every row of a solvable system holds its diagonal: a row count beyond the
  // entries read is a corrupt size line, not rows to reserve.
  if (rows > entries) {
    why = "the size line announces " + std::to_string(rows) + " rows but only " + std::to_string(entries) +
          " entries, fewer than one per row";
    return false;
  }
  dim = static_cast<int>(rows);
  // Adds a zero diagonal where the file gives none, since every stored row must end with its
  // diagonal. Existing entries are left alone.
  for (int i = 0; i < dim; ++i) places.try_emplace({i, i});
  len = static_cast<int>(places.size());
  rowStart.assign(dim + 1, 0);
  diagIndex.assign(dim, 0);
  col.assign(len, 0);
  lower.assign(len, 0.0);
  int k = 0;
  for (const auto& [key, p] : places) {
    col[k] = key.second;
    lower[k] = p.hasLow ? p.low : p.up;
    // Each entry of a row overwrites the row's end, so the last one stands. The keys (0,0), (1,0),
    // (1,1) give the row starts 0, 1, 3. This needs an entry in every row, which the added
    // diagonals ensure.
    rowStart[key.first + 1] = k + 1;
    ++k;
  }
  for (int i = 0; i < dim; ++i) diagIndex[i] = rowStart[i + 1] - 1;
  return true;
}

// Reads the format of writeMatrixData: dim and len, then lines of row, column and value counted
// from 1, both triangles included. Only the lower triangle is kept, and the matrix is not touched
// until all lines have been read.
bool SparseSymmetricMatrix::readMatrixData(const char* path) {
  io::File file(path, io::File::TEXT_FILE);
  io::FreeFormattedReader reader(&file);
  int d = 0, l = 0;
  // Each of the 2 len - dim >= len entry lines holds at least "1 1 1\n".
  if (!matrixfiles::readMatrixSizes(file, reader, "text matrix file", 6, d, l)) return false;
  std::vector<int> counts(d, 0);
  std::vector<int> columns;
  std::vector<double> values;
  columns.reserve(l);
  values.reserve(l);
  // The len entries include dim diagonals, written once, while the others are written twice: 2
  // (len - dim) + dim. For dim 2 and len 3 that is 4 lines.
  const long triples = 2L * l - d;
  int current = 1;
  std::string why;
  for (long t = 0; t < triples; ++t) {
    int r = 0, c = 0;
    double v = 0.0;
    if (!matrixfiles::readCountedInt(reader, r, "row", why) || !matrixfiles::readCountedInt(reader, c, "column", why) ||
        !matrixfiles::readCountedDouble(reader, v, "value", why))
      return matrixfiles::corrupt(path, "text matrix file", why);
    // The writer puts the mirror (c, r) right after (r, c), so its row number is below the current
    // row.
    if (r < current) continue;  // mirrored line
    if (r > current) {
      if (r > d) return false;
      current = r;
    }
    // An upper entry in the current row, or more lower entries than len announces, ends the read.
    if (c < 1 || c > r || static_cast<int>(columns.size()) >= l) return false;
    columns.push_back(c - 1);
    values.push_back(v);
    ++counts[current - 1];
  }
  std::vector<int> starts(d + 1, 0);
  // Turns entries per row into row starts: counts {1, 2} become {0, 1, 3}. A row the file skipped
  // keeps the count 0 and is refused by checkStructure.
  for (int i = 0; i < d; ++i) starts[i + 1] = starts[i] + counts[i];
  if (!matrixfiles::readCountedEnd(reader, why)) return matrixfiles::corrupt(path, "text matrix file", why);
  assign(std::move(starts), std::move(columns), std::move(values));
  if (!checkStructure(why)) {
    utility::Error::printError("%s: invalid text matrix file (%s)\n", path, why.c_str());
    return false;
  }
  return true;
}

// Writes each off-diagonal entry followed at once by its mirror, the order on which readMatrixData
// relies to skip mirrors.
void SparseSymmetricMatrix::writeMatrixData(const char* path) {
  io::FreeFormattedWriter writer(path);  // reports a file it cannot open
  if (!writer.isOpen()) return;
  writer.writeInt(dim, "%d");
  writer.writeInt(len, "   %d");
  writer.writeLine();
  auto entryLine = [&writer](int row, int column, double value) {
    writer.writeInt(row, "%6d");
    writer.writeInt(column, "  %7d");
    writer.writeDouble(value, "  % .15e");
    writer.writeLine();
  };
  for (int i = 0; i < dim; ++i) {
    for (int k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      const int c = col[k];
      entryLine(i + 1, c + 1, lower[k]);
      if (c != i) entryLine(c + 1, i + 1, lower[k]);
    }
  }
  writer.close();
}

// Reads dim and len, then len column numbers counted from 1, then one entry count per row. The
// columns therefore come before it is known which row they belong to.
bool SparseSymmetricMatrix::readIndexFile(const char* path, bool allocateValues) {
  io::File file(path, io::File::TEXT_FILE);
  io::FreeFormattedReader reader(&file);
  int d = 0, l = 0;
  // Each column number takes at least a digit and a separator.
  if (!matrixfiles::readMatrixSizes(file, reader, "index file", 2, d, l)) return false;
  std::vector<int> columns(l);
  std::string why;
  for (int k = 0; k < l; ++k) {
    if (!matrixfiles::readCountedInt(reader, columns[k], "column", why))
      return matrixfiles::corrupt(path, "index file", why);
    --columns[k];
  }
  std::vector<int> starts(d + 1, 0);
  for (int i = 0; i < d; ++i) {
    int m = 0;
    if (!matrixfiles::readCountedInt(reader, m, "row count", why)) return matrixfiles::corrupt(path, "index file", why);
    // A row count past the entries the file announced (or negative) would
    // overflow the sum or run past the columns.
    if (m < 0 || m > l - starts[i]) {
      utility::Error::printError("%s: invalid index file (row %d counts %d entries, %d are left)\n", path, i + 1, m,
                                 l - starts[i]);
      return false;
    }
    starts[i + 1] = starts[i] + m;
  }
  if (!matrixfiles::readCountedEnd(reader, why)) return matrixfiles::corrupt(path, "index file", why);
  assign(std::move(starts), std::move(columns), std::vector<double>(l, 0.0));
  if (!checkStructure(why)) {
    utility::Error::printError("%s: invalid index file (%s)\n", path, why.c_str());
    return false;
  }
  // Cleared only after the check, which requires len values to be present.
  if (!allocateValues) lower.clear();
  return true;
}

bool SparseSymmetricMatrix::readQNDMatrixData(const char* path) { return readIndexFile(path, true); }

bool SparseSymmetricMatrix::readQNDCoeffOfMatrix(const char* path) { return readIndexFile(path, false); }
