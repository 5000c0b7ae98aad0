#include "linalg/MatrixFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/io/Error.h"
#include "core/io/FreeFormattedReader.h"
#include "core/io/NumberText.h"
#include "core/io/ReadableFile.h"
#include "core/io/WrittenFile.h"
#include "linalg/CountedItems.h"
#include "linalg/MatrixMarketLines.h"

namespace matrixfiles {
namespace {

// A stream still held when its owner goes is closed; a written one is
// given up, leaving no part of its file.
struct FileCloser {
  void operator()(FILE* f) const { io::abandonWritten(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openForWriting(const char* path, const char* mode) {
  FilePtr f(io::openWritten(path, mode));
  if (!f) std::printf("The file %s was not opened\n", path);
  return f;
}

// Sends what the block writer holds, then ends the file: true only when
// every write and the close succeeded; otherwise the cut file is removed.
bool finishBlocks(FilePtr& f, const char* path, io::BlockWriter& out) {
  const bool written = out.flush();
  return io::closeWritten(f.release(), path, written ? 0 : out.error());
}

// A large array goes to the file through the writer's block, a piece at a
// time: the system then copies from one small buffer it has already touched
// rather than from every page of the array, which on a virtual machine costs
// several times the copy itself.
template <typename T>
void writeArray(io::BlockWriter& out, const T* data, size_t count) {
  const char* bytes = reinterpret_cast<const char*>(data);
  for (size_t left = count * sizeof(T); left > 0;) {
    const size_t piece = left < io::BlockWriter::kRoom ? left : io::BlockWriter::kRoom;
    out.put(bytes, piece);
    bytes += piece;
    left -= piece;
  }
}

// "%6d %7d % .15e" lines of a matrix of fewer than 10^6 rows, whose ids fill
// exactly six and seven places. Row i's entries of the lower triangle give
// the lines (i, c) and (c, i): i's own texts are made once per row, c's
// once for both of its places ("%6d " and "%7d " are the last six and seven
// characters of "%8d", then a space), and each value once for both lines.
void writeMatrixMarketLines(const SparseSymmetricMatrix& m, io::BlockWriter& out) {
  constexpr std::uint64_t kSixAndSpace = std::uint64_t{' '} << 48;
  constexpr std::uint64_t kSevenAndSpace = std::uint64_t{' '} << 56;
  auto put = [](char* at, std::uint64_t text) { std::memcpy(at, &text, sizeof text); };
  const int* const rowStart = m.rowStart.data();
  const int* const col = m.col.data();
  const double* const lower = m.lower.data();
  for (int i = 0; i < m.dim; ++i) {
    const std::uint64_t row = io::eightPlaces(static_cast<std::uint32_t>(i + 1));
    const std::uint64_t rowSix = (row >> 16) | kSixAndSpace;
    const std::uint64_t rowSeven = (row >> 8) | kSevenAndSpace;
    for (int k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      const double v = lower[k];
      if (v == 0.0) continue;
      const int c = col[k];
      const std::uint64_t column = io::eightPlaces(static_cast<std::uint32_t>(c + 1));
      char* at = out.room(2 * io::kMaxNumberText + 64);
      put(at, rowSix);
      put(at + 7, (column >> 8) | kSevenAndSpace);
      // The value's text is made for both lines from digits found once.
      const io::ExpText<15, ' '> text(v);
      at = text.put(at + 15);
      *at++ = '\n';
      if (c != i) {
        put(at, (column >> 16) | kSixAndSpace);
        put(at + 7, rowSeven);
        at = text.put(at + 15);
        *at++ = '\n';
      }
      out.advance(at);
    }
  }
}

// The same lines for larger matrices, whose ids may be wider than their places.
void writeWideMatrixMarketLines(const SparseSymmetricMatrix& m, io::BlockWriter& out) {
  // "%6d %7d % .15e". i's own texts ("%6d " and "%7d ") are made once per
  // row and each value once for both of its lines. The texts are copied
  // whole (kText characters, the line's room holds them past its end): a
  // fixed copy costs less than one of the text's own length.
  constexpr std::size_t kText = 32;
  char rowText[io::kMaxNumberText + 8] = {};
  char columnText[io::kMaxNumberText + 8] = {};
  char value[io::kMaxNumberText] = {};
  for (int i = 0; i < m.dim; ++i) {
    const std::size_t rowLength = static_cast<std::size_t>(io::putInt(rowText, i + 1, 6) - rowText) + 1;
    rowText[rowLength - 1] = ' ';
    const std::size_t columnLength = static_cast<std::size_t>(io::putInt(columnText, i + 1, 7) - columnText) + 1;
    columnText[columnLength - 1] = ' ';
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      const double v = m.lower[k];
      if (v == 0.0) continue;
      const int c = m.col[k];
      const std::size_t length = static_cast<std::size_t>(io::putExp(value, v, 15, 0, ' ') - value);
      char* at = out.room(4 * io::kMaxNumberText + 32);
      std::memcpy(at, rowText, kText);
      at = io::putInt(at + rowLength, c + 1, 7);
      *at++ = ' ';
      std::memcpy(at, value, kText);
      at += length;
      *at++ = '\n';
      if (c != i) {
        at = io::putInt(at, c + 1, 6);
        *at++ = ' ';
        std::memcpy(at, columnText, kText);
        at += columnLength;
        std::memcpy(at, value, kText);
        at += length;
        *at++ = '\n';
      }
      out.advance(at);
    }
  }
}

}  // namespace

bool writeMatrixBinary(const SparseSymmetricMatrix& m, const char* path) {
  FilePtr f = openForWriting(path, "wb");
  if (!f) return false;
  const int32_t header[2] = {m.dim, m.len};
  io::BlockWriter out(f.get());
  writeArray(out, header, 2);
  writeArray(out, m.rowStart.data(), m.rowStart.size());
  writeArray(out, m.diagIndex.data(), m.diagIndex.size());
  writeArray(out, m.col.data(), m.col.size());
  writeArray(out, m.lower.data(), m.lower.size());
  return finishBlocks(f, path, out);
}

bool writeVectorBinary(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "wb");
  if (!f) return false;
  const int32_t count = n;
  io::BlockWriter out(f.get());
  writeArray(out, &count, 1);
  writeArray(out, values, static_cast<size_t>(n > 0 ? n : 0));
  return finishBlocks(f, path, out);
}

bool writeMatrixMarket(const SparseSymmetricMatrix& m, const char* path, long* listed) {
  FilePtr f = openForWriting(path, "w");
  if (!f) return false;
  long entries = 0;
  for (int i = 0; i < m.dim; ++i) {
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      if (m.lower[k] != 0.0) entries += m.col[k] == i ? 1 : 2;  // a NaN is written
    }
  }
  std::fprintf(f.get(), "%%%%MatrixMarket matrix coordinate real general\n");
  std::fprintf(f.get(), "%d  %d  %ld\n", m.dim, m.dim, entries);
  if (listed != nullptr) *listed = entries;
  io::BlockWriter out(f.get());
  if (m.dim < 1000000) {
    writeMatrixMarketLines(m, out);
  } else {
    writeWideMatrixMarketLines(m, out);
  }
  return finishBlocks(f, path, out);
}

// A one-column coordinate matrix: MatrixMarket has no "vector" object, and
// readers that keep to the format (scipy.io.mmread among them) refuse one.
bool writeRhsMatrixMarket(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "w");
  if (!f) return false;
  std::fprintf(f.get(), "%%%%MatrixMarket matrix coordinate real general\n%d  1  %d\n", n, n);
  io::BlockWriter out(f.get());
  for (int i = 0; i < n; ++i) {  // "%7d 1 % .15e"
    char* at = io::putIntInline(out.room(2 * io::kMaxNumberText + 8), i + 1, 7);
    std::memcpy(at, " 1 ", 3);
    at = io::putExpAs<15, ' '>(at + 3, values[i]);
    *at++ = '\n';
    out.advance(at);
  }
  return finishBlocks(f, path, out);
}

bool writeSolutionMatrixMarket(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "w");
  if (!f) return false;
  std::fprintf(f.get(), "%%%%MatrixMarket matrix coordinate real general\n");
  std::fprintf(f.get(), "%% vector written by Vector::WriteMatrixMarket\n");
  std::fprintf(f.get(), "%d %d %d\n", n, 1, n);
  io::BlockWriter out(f.get());
  for (int i = 0; i < n; ++i) {  // "%d 1 %.16e"
    char* at = io::putIntInline(out.room(2 * io::kMaxNumberText + 8), i + 1);
    std::memcpy(at, " 1 ", 3);
    at = io::putExpAs<16>(at + 3, values[i]);
    *at++ = '\n';
    out.advance(at);
  }
  return finishBlocks(f, path, out);
}

bool writeRhsText(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "w");
  if (!f) return false;
  std::fprintf(f.get(), "%d\n", n);
  io::BlockWriter out(f.get());
  for (int i = 0; i < n; ++i) {  // "%d %.15e"
    char* at = io::putIntInline(out.room(2 * io::kMaxNumberText + 8), i + 1);
    *at++ = ' ';
    at = io::putExpAs<15>(at, values[i]);
    *at++ = '\n';
    out.advance(at);
  }
  return finishBlocks(f, path, out);
}

ReadResult readVectorBinary(const char* path, std::vector<double>& values, std::string* why) {
  FilePtr f(io::openRead(path));
  if (!f) return ReadResult::CANNOT_OPEN;
  auto invalid = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return ReadResult::INVALID;
  };
  int32_t n = 0;
  if (std::fread(&n, sizeof n, 1, f.get()) != 1) return invalid("the file is shorter than its count");
  if (n <= 0) return invalid("its count " + std::to_string(n) + " is not positive");
  // Check the length before allocating, so a corrupt count cannot ask for gigabytes.
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return invalid("it cannot be sized");
  const long size = std::ftell(f.get());
  if (size < 4 + 8L * n)
    return invalid(std::to_string(size) + " bytes, expected " + std::to_string(4 + 8L * n) + " for " +
                   std::to_string(n) + " values: the file is cut short");
  std::fseek(f.get(), 4, SEEK_SET);
  values.assign(n, 0.0);
  if (std::fread(values.data(), sizeof(double), n, f.get()) != static_cast<size_t>(n)) return invalid("a read error");
  return ReadResult::OK;
}

namespace {

// What readVectorMatrixMarket returns on a refusal: the reason in `why`, or
// printed when the caller asks for none.
ReadResult refused(const char* path, const std::string& reason, std::string* why) {
  if (why != nullptr)
    *why = reason;
  else
    utility::Error::printError("%s: corrupt MatrixMarket vector file (%s)\n", path, reason.c_str());
  return ReadResult::INVALID;
}

}  // namespace

ReadResult readVectorMatrixMarket(const char* path, std::vector<double>& values, std::string* why) {
  values.clear();
  MatrixMarketLines lines(path);
  if (!lines.isOpen()) return ReadResult::CANNOT_OPEN;
  std::string reason;
  if (!lines.readHeader(reason, true)) return refused(path, reason, why);
  // The size line: "n 1 n" of a one-column matrix, or "n" of the earlier
  // vector form; its entry lines are "index 1 value" or "index value".
  if (!lines.next(reason)) return refused(path, reason.empty() ? "no size line" : reason, why);
  const std::size_t fields = lines.fieldCount();
  long long n = 0, columns = 1, entries = 0;
  if (fields != 1 && fields != 3)
    return refused(path,
                   lines.place() + "the size line holds " + std::to_string(fields) +
                       " fields; it is \"rows 1 entries\" or, in the earlier vector form, \"entries\"",
                   why);
  if (!lines.integer(0, "row count", n, reason) ||
      (fields == 3 && (!lines.integer(1, "column count", columns, reason) ||
                       !lines.integer(2, "entry count", entries, reason))))
    return refused(path, reason, why);
  if (fields == 1) entries = n;
  if (n <= 0) return refused(path, lines.place() + "the size line announces " + std::to_string(n) + " entries", why);
  if (n > 0x7fffffff)
    return refused(path, "it announces " + std::to_string(n) + " entries, more than a vector holds", why);
  // A value takes at least a byte: a count past that is no count of this file.
  if (n > lines.bytes())
    return refused(path,
                   "it announces " + std::to_string(n) + " values but its " + std::to_string(lines.bytes()) +
                       " bytes cannot hold them",
                   why);
  if (columns != 1)
    return refused(path, lines.place() + "the size line announces " + std::to_string(columns) +
                             " columns; a vector file holds one",
                   why);
  const std::size_t entryFields = fields == 3 ? 3 : 2;
  // The entries are kept as read and the vector sized only once the file
  // has shown one line per entry: a size line the file cannot back reserves
  // nothing, and a file cut short is refused rather than read as zeros.
  std::vector<std::pair<long long, double>> read;
  std::vector<int> lineOf;  // of each index taken, to name a repeated one
  while (lines.next(reason)) {
    if (lines.fieldCount() != entryFields)
      return refused(path,
                     lines.place() + "an entry line holds " +
                         (entryFields == 3 ? "\"index 1 value\"" : "\"index value\"") + ", this one " +
                         std::to_string(lines.fieldCount()) + " fields",
                     why);
    long long index = 0, column = 1;
    double v = 0.0;
    if (!lines.integer(0, "index", index, reason) ||
        (entryFields == 3 && !lines.integer(1, "column", column, reason)) ||
        !lines.real(entryFields - 1, "value", v, reason))
      return refused(path, reason, why);
    if (index < 1 || index > n || column != 1)
      return refused(path,
                     lines.place() + "the entry (" + std::to_string(index) + ", " + std::to_string(column) +
                         ") lies outside the " + std::to_string(n) + " x 1 vector",
                     why);
    read.emplace_back(index, v);
    lineOf.push_back(lines.lineNumber());
  }
  if (!reason.empty()) return refused(path, reason, why);
  if (static_cast<long long>(read.size()) < n)
    return refused(path,
                   "it announces " + std::to_string(n) + " entries but holds " + std::to_string(read.size()) +
                       " entry lines: the file is cut short",
                   why);
  if (entries != n)
    return refused(path,
                   "the size line announces " + std::to_string(entries) + " entries for " + std::to_string(n) +
                       " rows; a vector file holds every entry, zeros included",
                   why);
  // n lines of indexes within 1..n: a repeated index leaves another out.
  std::vector<int> first(static_cast<std::size_t>(n), 0);
  for (std::size_t k = 0; k < read.size(); ++k) {
    int& seen = first[static_cast<std::size_t>(read[k].first - 1)];
    if (seen != 0)
      return refused(path,
                     "line " + std::to_string(lineOf[k]) + ": index " + std::to_string(read[k].first) +
                         " again (first on line " + std::to_string(seen) + ")",
                     why);
    seen = lineOf[k];
  }
  values.assign(static_cast<std::size_t>(n), 0.0);
  for (const auto& [index, v] : read) values[static_cast<std::size_t>(index - 1)] = v;
  return ReadResult::OK;
}

ReadResult readVectorText(const char* path, std::vector<double>& values, std::string* why) {
  io::FreeFormattedReader reader(path);
  if (!reader.isOpen()) return ReadResult::CANNOT_OPEN;
  std::string reason;
  auto invalid = [&]() {
    if (why != nullptr) *why = reason;
    values.clear();
    return ReadResult::INVALID;
  };
  int n = 0;
  if (!readCountedInt(reader, n, "entry count", reason)) return invalid();
  if (n <= 0) {
    reason = "its entry count " + std::to_string(n) + " is not positive";
    return invalid();
  }
  values.clear();
  for (int i = 0; i < n; ++i) {
    int index = 0;
    double v = 0.0;
    if (!readCountedInt(reader, index, "index", reason) || !readCountedDouble(reader, v, "value", reason))
      return invalid();
    // The lines stand in index order: another index is a file that says
    // something else than its place.
    if (index != i + 1) {
      reason = "line " + std::to_string(reader.getLinesRead()) + ": the index " + std::to_string(index) +
               " stands where entry " + std::to_string(i + 1) + " belongs";
      return invalid();
    }
    values.push_back(v);
  }
  if (!readCountedEnd(reader, reason)) return invalid();
  return ReadResult::OK;
}

}  // namespace matrixfiles
