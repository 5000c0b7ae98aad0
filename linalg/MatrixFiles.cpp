#include "linalg/MatrixFiles.h"

#include <cerrno>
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
#include "core/io/WrittenFile.h"
#include "linalg/CountedItems.h"

namespace matrixfiles {
namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openForWriting(const char* path, const char* mode) {
  FilePtr f(io::openWritten(path, mode));
  if (!f) std::printf("The file %s was not opened\n", path);
  return f;
}

// Ends a written file: true only when every write and the close succeeded;
// otherwise the cut file is removed.
bool finish(FilePtr& f, const char* path, bool written) {
  return io::closeWritten(f.release(), path, written ? 0 : (errno != 0 ? errno : EIO));
}

// Sends what the block writer holds, then closes as finish does.
bool finishBlocks(FilePtr& f, const char* path, io::BlockWriter& out) {
  const bool written = out.flush();
  return io::closeWritten(f.release(), path, written ? 0 : out.error());
}

template <typename T>
bool writeArray(FILE* f, const T* data, size_t count) {
  return count == 0 || std::fwrite(data, sizeof(T), count, f) == count;
}

}  // namespace

bool writeMatrixBinary(const SparseSymmetricMatrix& m, const char* path) {
  FilePtr f = openForWriting(path, "wb");
  if (!f) return false;
  const int32_t header[2] = {m.dim, m.len};
  const bool written = writeArray(f.get(), header, 2) && writeArray(f.get(), m.rowStart.data(), m.rowStart.size()) &&
                       writeArray(f.get(), m.diagIndex.data(), m.diagIndex.size()) &&
                       writeArray(f.get(), m.col.data(), m.col.size()) &&
                       writeArray(f.get(), m.lower.data(), m.lower.size());
  return finish(f, path, written);
}

bool writeVectorBinary(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "wb");
  if (!f) return false;
  const int32_t count = n;
  const bool written =
      writeArray(f.get(), &count, 1) && writeArray(f.get(), values, static_cast<size_t>(n > 0 ? n : 0));
  return finish(f, path, written);
}

bool writeMatrixMarket(const SparseSymmetricMatrix& m, const char* path) {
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
  io::BlockWriter out(f.get());
  // "%6d %7d % .15e". Row i's entries of the lower triangle give the lines
  // (i, c) and (c, i): i's own texts ("%6d " and "%7d ") are made once per
  // row and each value once for both of its lines.
  char rowText[io::kMaxNumberText + 8];
  char columnText[io::kMaxNumberText + 8];
  char value[io::kMaxNumberText];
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
      std::memcpy(at, rowText, rowLength);
      at = io::putInt(at + rowLength, c + 1, 7);
      *at++ = ' ';
      std::memcpy(at, value, length);
      at += length;
      *at++ = '\n';
      if (c != i) {
        at = io::putInt(at, c + 1, 6);
        *at++ = ' ';
        std::memcpy(at, columnText, columnLength);
        at += columnLength;
        std::memcpy(at, value, length);
        at += length;
        *at++ = '\n';
      }
      out.advance(at);
    }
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
  for (int i = 0; i < n; ++i) {
    out.integer(i + 1, 7);
    out.put(" 1 ", 3);
    out.exp(values[i], 15, 0, ' ');
    out.put('\n');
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
  for (int i = 0; i < n; ++i) {
    out.integer(i + 1);
    out.put(" 1 ", 3);
    out.exp(values[i], 16);
    out.put('\n');
  }
  return finishBlocks(f, path, out);
}

bool writeRhsText(const double* values, int n, const char* path) {
  FilePtr f = openForWriting(path, "w");
  if (!f) return false;
  std::fprintf(f.get(), "%d\n", n);
  io::BlockWriter out(f.get());
  for (int i = 0; i < n; ++i) {
    out.integer(i + 1);
    out.put(' ');
    out.exp(values[i], 15);
    out.put('\n');
  }
  return finishBlocks(f, path, out);
}

ReadResult readVectorBinary(const char* path, std::vector<double>& values, std::string* why) {
  FilePtr f(std::fopen(path, "rb"));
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

ReadResult readVectorMatrixMarket(const char* path, std::vector<double>& values) {
  FilePtr f(std::fopen(path, "r"));
  if (!f) return ReadResult::CANNOT_OPEN;
  char line[1024];
  if (std::fgets(line, sizeof line, f.get()) == nullptr || std::strncmp(line, "%%MatrixMarket", 14) != 0)
    return ReadResult::INVALID;
  long n = 0;
  bool sized = false;
  while (std::fgets(line, sizeof line, f.get()) != nullptr) {
    if (line[0] == '%') continue;
    if (std::sscanf(line, "%ld", &n) == 1) {
      sized = true;
      break;
    }
  }
  if (!sized || n <= 0) return ReadResult::INVALID;
  if (n > 0x7fffffff) {
    utility::Error::printError("%s: corrupt MatrixMarket vector file (it announces %ld entries, more than a vector "
                               "holds)\n", path, n);
    return ReadResult::INVALID;
  }
  // The entries are kept as read and the vector sized only once the file
  // has shown one line per entry: a size line the file cannot back reserves
  // nothing, and a file cut short is refused rather than read as zeros.
  std::vector<std::pair<long, double>> entries;
  while (std::fgets(line, sizeof line, f.get()) != nullptr) {
    if (line[0] == '%') continue;
    char a[128], b[128], c[128], extra[2];
    const int fields = std::sscanf(line, "%127s %127s %127s %1s", a, b, c, extra);
    const char* valueText = fields == 3 ? c : fields == 2 ? b : nullptr;
    if (valueText == nullptr) continue;
    char* end = nullptr;
    const long index = std::strtol(a, &end, 10);
    if (*end != '\0' || index < 1 || index > n) continue;
    const double v = std::strtod(valueText, &end);
    if (*end != '\0') continue;
    entries.emplace_back(index, v);
  }
  if (static_cast<long>(entries.size()) < n) {
    utility::Error::printError("%s: corrupt MatrixMarket vector file (it announces %ld entries but holds %ld entry "
                               "lines: the file is cut short)\n", path, n, static_cast<long>(entries.size()));
    return ReadResult::INVALID;
  }
  values.assign(n, 0.0);
  for (const auto& [index, v] : entries) values[index - 1] = v;
  return ReadResult::OK;
}

ReadResult readVectorText(const char* path, std::vector<double>& values) {
  io::FreeFormattedReader reader(path);
  if (!reader.isOpen()) return ReadResult::CANNOT_OPEN;
  int n = 0;
  if (!readCountedInt(reader, n) || n <= 0) return ReadResult::INVALID;
  values.clear();
  for (int i = 0; i < n; ++i) {
    int index = 0;
    double v = 0.0;
    if (!readCountedInt(reader, index) || !readCountedDouble(reader, v)) return ReadResult::INVALID;
    values.push_back(v);
  }
  return ReadResult::OK;
}

}  // namespace matrixfiles
