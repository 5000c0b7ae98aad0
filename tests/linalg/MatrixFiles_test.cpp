/*
 * Pins down the on-disk formats of symmetric matrices and of vectors, in MatrixMarket, plain text
 * and binary. Matrices and vectors made in memory go through a writer to a relative path in a
 * scratch directory; the file is compared byte for byte with text or bytes the test builds itself,
 * then read back and compared with the source. Tables of hand-made files drive the refusals, where
 * a reader must fail and mostly must also give an exact message, taken from a string argument or
 * from captured stderr. Formats and message wording are therefore part of the expectations: a
 * change to either has to be made here too.
 */
#include "linalg/MatrixFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "linalg/SparseAsymmetricMatrix.h"

using linalgtest::fromLower;
using matrixfiles::ReadResult;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// Lower triangle, with zero-based indices, of the matrix 2, -1 / -1, 2. Its three stored entries
// stand for four in the full matrix. Several tests spell out its text form literally, so another
// value here breaks their strings.
SparseSymmetricMatrix twoByTwo() { return fromLower(2, {{{0, 0}, 2.0}, {{1, 0}, -1.0}, {{1, 1}, 2.0}}); }

// Compares the whole storage, not just the matrix it describes, so an extra stored zero counts as
// a difference. Values are compared with ==: a bit lost on the way through a text file fails, and
// a NaN would fail even against itself.
void expectSameMatrix(const SparseSymmetricMatrix& a, const SparseSymmetricMatrix& b) {
  EXPECT_EQ(a.dim, b.dim);
  EXPECT_EQ(a.len, b.len);
  EXPECT_EQ(a.rowStart, b.rowStart);
  EXPECT_EQ(a.diagIndex, b.diagIndex);
  EXPECT_EQ(a.col, b.col);
  EXPECT_EQ(a.lower, b.lower);
}

// States the binary layout independently of the writer: dim and len as 4-byte integers, then the
// dim + 1 row starts, the dim diagonal indices, the len columns and the len 8-byte values, without
// padding and in the byte order of the host. For twoByTwo (dim 2, len 3) that is 8 + 12 + 8 + 12 +
// 24 = 64 bytes.
std::string bytesOf(const SparseSymmetricMatrix& m) {
  std::string s;
  auto put = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  const int32_t header[2] = {m.dim, m.len};
  put(header, 8);
  put(m.rowStart.data(), 4 * m.rowStart.size());
  put(m.diagIndex.data(), 4 * m.diagIndex.size());
  put(m.col.data(), 4 * m.col.size());
  put(m.lower.data(), 8 * m.lower.size());
  return s;
}

}  // namespace

TEST(MatrixFiles, MatrixMarketWriterGivesBothTrianglesAndReadsBack) {
  ScratchDir scratch;
  ASSERT_TRUE(matrixfiles::writeMatrixMarket(twoByTwo(), "matrix.mm"));
  // The size line counts the lines that follow, not the stored entries: the one off-diagonal of
  // the three is written twice, which makes 4. Its mirror (1, 2) comes straight after (2, 1).
  EXPECT_EQ(readFile("matrix.mm"),
            "%%MatrixMarket matrix coordinate real general\n"
            "2  2  4\n"
            "     1       1  2.000000000000000e+00\n"
            "     2       1 -1.000000000000000e+00\n"
            "     1       2 -1.000000000000000e+00\n"
            "     2       2  2.000000000000000e+00\n");
  SparseSymmetricMatrix back;
  ASSERT_TRUE(back.readMatrixMarketData("matrix.mm"));
  expectSameMatrix(back, twoByTwo());
  // Zero entries are not written.
  SparseSymmetricMatrix withZero = fromLower(2, {{{0, 0}, 1.0}, {{1, 0}, 0.0}, {{1, 1}, 1.0}});
  // Starts at a number no count can be, so a writer that leaves the argument untouched is noticed.
  // The expected 2 is the number of lines in the file, although the matrix stores 3 entries.
  long reported = -1;
  ASSERT_TRUE(matrixfiles::writeMatrixMarket(withZero, "zero.mm", &reported));
  EXPECT_NE(readFile("zero.mm").find("2  2  2\n"), std::string::npos);
  EXPECT_EQ(reported, 2);
}

// The lines of matrices just below and at a million rows (where the ids
// outgrow their places) against printf's, with ids of every digit count and
// values of every kind: signs, three-digit exponents, subnormals, NaN.
TEST(MatrixFiles, MatrixMarketLinesMatchPrintfForIdsOfEveryLength) {
  ScratchDir scratch;
  // One-based rows and columns that get entries; all other rows hold only a zero diagonal. The
  // list must be ascending, because the loop below walks it with a single index, and must not go
  // past the smaller dim.
  const std::vector<int> ids = {1, 9, 10, 99, 100, 1000, 9999, 10000, 100000, 999998, 999999};
  const double values[] = {2.0, -1.0 / 3.0, 1e-300, -1e300, 4.9e-324, std::nan(""), 0.5, -123456.789, 1e-5, 7.0};
  // The row is printed in 6 places and the column in 7, so 999999 is the last row that fits and
  // 1000000 is the first to widen its line.
  for (int dim : {999999, 1000002}) {
    std::vector<int> places = ids;
    if (dim > 999999) places.insert(places.end(), {1000000, 1000002});
    std::vector<int> starts = {0}, cols;
    std::vector<double> lower;
    std::string lines;
    long entries = 0;
    std::size_t next = 0;
    // Builds the compressed rows and the expected text in one pass. The listed row number next
    // gets a column for itself and for each id before it, so its diagonal comes last, as the
    // storage needs. With 11 ids this gives 11 diagonals and 55 mirrored pairs, 121 lines; with 13
    // ids it gives 13 + 2 * 78 = 169.
    for (int row = 1; row <= dim; ++row) {
      const bool listed = next < places.size() && places[next] == row;
      for (std::size_t k = 0; listed && k <= next; ++k) {
        // Shifts the value along with the row, so the special values meet ids of different widths,
        // on and off the diagonal. Row 9 (next = 1) takes values[1], -1/3, in column 1 and
        // values[2], 1e-300, on its diagonal. None of the values is zero, so each of them must
        // show up as a line; NaN is not equal to zero either.
        const double v = values[(k + next) % (sizeof values / sizeof values[0])];
        cols.push_back(places[k] - 1);
        lower.push_back(v);
        char line[128];
        // The blank in "% .15e" reserves a place for the sign, so positive and negative numbers
        // line up.
        std::snprintf(line, sizeof line, "%6d %7d % .15e\n", row, places[k], v);
        lines += line;
        ++entries;
        // A diagonal entry is its own mirror and must not be written twice.
        if (places[k] != row) {
          std::snprintf(line, sizeof line, "%6d %7d % .15e\n", places[k], row, v);
          lines += line;
          ++entries;
        }
      }
      if (listed) ++next;
      else {
        cols.push_back(row - 1);  // an empty diagonal, not written
        lower.push_back(0.0);
      }
      // Closes the row. With the leading 0 this leaves dim + 1 starts, the last of them being the
      // number of stored entries.
      starts.push_back(static_cast<int>(cols.size()));
    }
    SparseSymmetricMatrix m;
    m.assign(starts, cols, lower);
    long reported = -1;
    ASSERT_TRUE(matrixfiles::writeMatrixMarket(m, "matrix.mm", &reported));
    EXPECT_EQ(reported, entries) << dim;
    const std::string head = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(dim) + "  " +
                             std::to_string(dim) + "  " + std::to_string(entries) + "\n";
    EXPECT_EQ(readFile("matrix.mm"), head + lines) << dim;
  }
}

TEST(MatrixFiles, MatrixMarketReaderCases) {
  ScratchDir scratch;
  const std::string head = "%%MatrixMarket matrix coordinate real general\n% comment\n";
  // The same matrix given by one triangle only, once the lower and once the upper, under a
  // "general" header. Both must end in the same lower storage: the entry (1, 2) is taken as (2,
  // 1).
  writeFile("lower.mm", head + "3 3 4\n1 1 4\n2 1 -1\n3 3 5\n3 2 -2\n");
  writeFile("upper.mm", head + "3 3 4\n1 1 4\n1 2 -1\n3 3 5\n2 3 -2\n");
  SparseSymmetricMatrix lo, up;
  ASSERT_TRUE(lo.readMatrixMarketData("lower.mm"));
  ASSERT_TRUE(up.readMatrixMarketData("upper.mm"));
  expectSameMatrix(lo, up);
  // The omitted diagonal (2, 2) is present with 0.
  EXPECT_EQ(lo.getLower(1, 1), 0.0);
  // getLower counts from zero while the file counts from one, so this is the file's entry (3, 2).
  EXPECT_EQ(lo.getLower(2, 1), -2.0);
  std::string why;
  EXPECT_TRUE(lo.checkStructure(why)) << why;

  // In order: a matrix that is not square, a header with one percent sign instead of two, a file
  // that ends before its size line, and a matrix without rows. Only the refusal is checked here;
  // the wording of such messages is the business of later tests.
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"rect", head + "3 2 1\n1 1 1\n"},
      {"single", "%MatrixMarket matrix coordinate real general\n1 1 1\n1 1 1\n"},
      {"nosize", head},
      {"zero", head + "0 0 0\n"},
  };
  for (const auto& c : refused) {
    writeFile(c.name, c.text);
    SparseSymmetricMatrix m;
    EXPECT_FALSE(m.readMatrixMarketData(c.name)) << c.name;
  }
  SparseSymmetricMatrix none;
  EXPECT_FALSE(none.readMatrixMarketData("missing.mm"));
}

TEST(MatrixFiles, BinaryRoundTripAndExactLayout) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(3, 2, 2, true);
  ASSERT_TRUE(matrixfiles::writeMatrixBinary(m, "system_matrices"));
  const std::string bytes = readFile("system_matrices");
  // The 12 constant bytes are the 8 of the two counts plus the 4 of the one extra row start; each
  // row then adds a start and a diagonal index, each entry a column and a value.
  EXPECT_EQ(bytes.size(), 12u + 8u * m.dim + 12u * m.len);
  EXPECT_EQ(bytes, bytesOf(m));
  SparseSymmetricMatrix back;
  ASSERT_TRUE(back.readMatrixBinaryData("system_matrices"));
  expectSameMatrix(back, m);
}

// Arrays far larger than one block of the writer, of lengths that are no
// multiple of it, keep every byte and its place.
TEST(MatrixFiles, BinaryFilesOfManyBlocksKeepTheirExactLayout) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(29, 23, 19, true);
  // Keeps the test meaningful should the generator change: the value array alone must pass 262144
  // bytes. It also means more than 32768 stored values, which the slice of 20011 taken below
  // relies on.
  ASSERT_GT(8u * m.lower.size(), 4u * 65536u);
  ASSERT_TRUE(matrixfiles::writeMatrixBinary(m, "system_matrices"));
  EXPECT_EQ(readFile("system_matrices"), bytesOf(m));
  SparseSymmetricMatrix back;
  ASSERT_TRUE(back.readMatrixBinaryData("system_matrices"));
  expectSameMatrix(back, m);

  // 20011 doubles are 160088 bytes, more than twice 65536 and no multiple of it, so the end of the
  // array falls inside a block.
  std::vector<double> values(m.lower.begin(), m.lower.begin() + 20011);
  ASSERT_TRUE(matrixfiles::writeVectorBinary(values.data(), static_cast<int>(values.size()), "load_vector"));
  const int32_t count = static_cast<int32_t>(values.size());
  // A binary vector is a 4-byte count followed directly by the doubles, so the values start at
  // offset 4, not on an 8-byte boundary.
  std::string expected(reinterpret_cast<const char*>(&count), sizeof count);
  expected.append(reinterpret_cast<const char*>(values.data()), sizeof(double) * values.size());
  EXPECT_EQ(readFile("load_vector"), expected);
  std::vector<double> read;
  ASSERT_EQ(matrixfiles::readVectorBinary("load_vector", read), ReadResult::OK);
  EXPECT_EQ(read, values);
}

TEST(MatrixFiles, CorruptOrTruncatedBinaryMatricesAreRefused) {
  ScratchDir scratch;
  const SparseSymmetricMatrix good = linalgtest::laplacian3d(2, 2, 2);
  const std::string bytes = bytesOf(good);
  const int n = good.dim;
  // Byte offsets of the arrays in the layout of bytesOf, after the 8 bytes of the two counts. For
  // n = 8, diagAt is 8 + 36 = 44 and colAt is 44 + 32 = 76. They have to follow any change of that
  // layout.
  const size_t rowStartAt = 8, diagAt = rowStartAt + 4 * (n + 1), colAt = diagAt + 4 * n;
  // Returns a copy with one 4-byte integer overwritten, so a case differs from the good file in a
  // single field and keeps its length. The copy goes through memcpy because a string gives no
  // alignment for an int32_t.
  auto patched = [&](size_t offset, int32_t value) {
    std::string s = bytes;
    std::memcpy(&s[offset], &value, 4);
    return s;
  };
  // The first five cases are wrong in a count or in the file length; the next four keep the length
  // right and break the structure, so they reach the later checks. Column 99 replaces the only
  // entry of row 0, its diagonal, and is therefore reported as a missing diagonal. The -5 goes to
  // the first column stored for row 3, where the order and range check finds it.
  const struct {
    const char* name;
    std::string data;
    const char* message;  // nullptr: refused silently
  } cases[] = {
      {"dim_zero", patched(0, 0), nullptr},
      {"len_negative", patched(4, -3), nullptr},
      {"cut_values", bytes.substr(0, bytes.size() - 8), "corrupt binary matrix file"},
      {"padded", bytes + std::string(4, '\0'), "corrupt binary matrix file"},
      {"huge_len", patched(4, 0x7fffffff), "corrupt binary matrix file"},
      {"row_start", patched(rowStartAt + 4 * 2, 1000), "invalid row start"},
      {"col_out_of_range", patched(colAt, 99), "does not end with its diagonal"},
      {"col_negative", patched(colAt + 4 * good.rowStart[3], -5), "out of order or out of range"},
      {"diag_index", patched(diagAt + 4, 7), "diagonal index"},
      {"empty", "", nullptr},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.data);
    SparseSymmetricMatrix m;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.readMatrixBinaryData(c.name)) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    // Without an expected message only the refusal is checked; whatever was captured is dropped.
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
  }
}

TEST(MatrixFiles, TextMatrixRoundTrip) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = twoByTwo();
  m.writeMatrixData("matrix.dat");
  // Unlike the MatrixMarket size line, the first line here holds the rows and the stored entries
  // of the lower triangle. The number of lines that follow is 2 * 3 - 2 = 4, as both triangles are
  // written and the diagonal once.
  EXPECT_EQ(readFile("matrix.dat"),
            "2   3\n"
            "     1        1   2.000000000000000e+00\n"
            "     2        1  -1.000000000000000e+00\n"
            "     1        2  -1.000000000000000e+00\n"
            "     2        2   2.000000000000000e+00\n");
  SparseSymmetricMatrix back;
  ASSERT_TRUE(back.readMatrixData("matrix.dat"));
  expectSameMatrix(back, m);
  // A diagonal matrix: one entry per row, every row closed.
  SparseSymmetricMatrix diag = fromLower(3, {{{0, 0}, 1.0}, {{1, 1}, 2.0}, {{2, 2}, 3.0}});
  // With no off-diagonal entries the count rule gives 2 * 3 - 3 = 3 lines, the same as the stored
  // entries.
  diag.writeMatrixData("diag.dat");
  SparseSymmetricMatrix diagBack;
  ASSERT_TRUE(diagBack.readMatrixData("diag.dat"));
  expectSameMatrix(diagBack, diag);
  SparseSymmetricMatrix lap = linalgtest::laplacian3d(3, 3, 2, true);
  lap.writeMatrixData("lap.dat");
  SparseSymmetricMatrix lapBack;
  ASSERT_TRUE(lapBack.readMatrixData("lap.dat"));
  // Only the structure is compared. The text holds 16 significant digits, and a double may need 17
  // to come back bit for bit.
  EXPECT_EQ(lapBack.col, lap.col);
  EXPECT_EQ(lapBack.rowStart, lap.rowStart);
  // A file that ends early is refused.
  writeFile("short.dat", "2   3\n1 1 2.0\n2 1 -1.0\n");
  SparseSymmetricMatrix cut;
  // Two lines stand where the counts 2 and 3 call for four.
  EXPECT_FALSE(cut.readMatrixData("short.dat"));
}

TEST(MatrixFiles, VectorFilesInTheirDialects) {
  ScratchDir scratch;
  // The zero matters: the vector writers give it a line of its own, where the matrix writer leaves
  // zero entries out.
  const double v[2] = {-1.5, 0.0};
  ASSERT_TRUE(matrixfiles::writeRhsMatrixMarket(v, 2, "RHS.mm"));
  EXPECT_EQ(readFile("RHS.mm"),
            "%%MatrixMarket matrix coordinate real general\n2  1  2\n      1 1 -1.500000000000000e+00\n"
            "      2 1  0.000000000000000e+00\n");
  // This dialect differs from RHS.mm in its comment line, in having no column padding, and in its
  // 17 significant digits instead of 16.
  ASSERT_TRUE(matrixfiles::writeSolutionMatrixMarket(v, 2, "solution.mm"));
  EXPECT_EQ(readFile("solution.mm"),
            "%%MatrixMarket matrix coordinate real general\n% vector written by Vector::WriteMatrixMarket\n"
            "2 1 2\n1 1 -1.5000000000000000e+00\n2 1 0.0000000000000000e+00\n");
  ASSERT_TRUE(matrixfiles::writeRhsText(v, 2, "RHS.dat"));
  EXPECT_EQ(readFile("RHS.dat"), "2\n1 -1.500000000000000e+00\n2 0.000000000000000e+00\n");
  ASSERT_TRUE(matrixfiles::writeVectorBinary(v, 2, "load_vector"));
  EXPECT_EQ(readFile("load_vector").size(), 4u + 16u);

  // The two MatrixMarket dialects share one reader; the text and the binary file each need their
  // own. The values survive exactly because -1.5 and 0 have short decimal forms.
  for (const char* name : {"RHS.mm", "solution.mm", "RHS.dat", "load_vector"}) {
    std::vector<double> back;
    const ReadResult r = std::string(name) == "RHS.dat"       ? matrixfiles::readVectorText(name, back)
                         : std::string(name) == "load_vector" ? matrixfiles::readVectorBinary(name, back)
                                                              : matrixfiles::readVectorMatrixMarket(name, back);
    ASSERT_EQ(r, ReadResult::OK) << name;
    EXPECT_EQ(back, (std::vector<double>{-1.5, 0.0})) << name;
  }
  // "RHS.mm" of earlier versions, a "vector" with "index value" lines, reads alike.
  writeFile("earlier.mm", "%%MatrixMarket vector coordinate real general\n2\n      1 -1.500000000000000e+00\n"
                          "      2  0.000000000000000e+00\n");
  {
    std::vector<double> earlier;
    ASSERT_EQ(matrixfiles::readVectorMatrixMarket("earlier.mm", earlier), ReadResult::OK);
    EXPECT_EQ(earlier, (std::vector<double>{-1.5, 0.0}));
  }
  // Entry lines missing: the file is cut short (the writers write every
  // entry). Size line missing: failure.
  writeFile("empty.mm", "%%MatrixMarket matrix coordinate real general\n3 1 3\n");
  std::vector<double> back;
  // The capture has to start before the call and be fetched after it, since the reader writes its
  // message to stderr when no string is passed for it.
  testing::internal::CaptureStderr();
  ASSERT_EQ(matrixfiles::readVectorMatrixMarket("empty.mm", back), ReadResult::INVALID);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "empty.mm: corrupt MatrixMarket vector file (it announces 3 entries but holds 0 entry lines: the file is "
            "cut short)\n");
  writeFile("nosize.mm", "%%MatrixMarket matrix coordinate real general\n% only comments\n");
  EXPECT_EQ(matrixfiles::readVectorMatrixMarket("nosize.mm", back), ReadResult::INVALID);
  EXPECT_EQ(matrixfiles::readVectorMatrixMarket("missing.mm", back), ReadResult::CANNOT_OPEN);
  // A binary vector cut short is refused.
  writeFile("cut", readFile("load_vector").substr(0, 12));
  EXPECT_EQ(matrixfiles::readVectorBinary("cut", back), ReadResult::INVALID);
}

// The vector writers' lines against printf's, for values of every kind.
TEST(MatrixFiles, VectorLinesMatchPrintf) {
  ScratchDir scratch;
  std::vector<double> values = {0.0, -0.0, 1e-300, -1e300, 4.9e-324, std::nan(""), HUGE_VAL, 0.1, 2.5, -7.0};
  // A fixed seed for a linear congruential sequence. Unsigned arithmetic wraps by definition, so
  // every run tests the same values.
  std::uint64_t bits = 75;
  while (values.size() < 3000) {
    bits = bits * 6364136223846793005ull + 1442695040888963407ull;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Odd positions take the 64 bits as a double, which reaches any exponent and also infinities
    // and NaNs. Even positions take the top 53 bits as an integer, which a double holds exactly,
    // and scale it by 2^-60 into the range from 0 to below 2^-7, so ordinary numbers with full
    // mantissas are covered too.
    values.push_back(values.size() % 2 ? v : std::ldexp(static_cast<double>(bits >> 11), -60));
  }
  const int n = static_cast<int>(values.size());
  const struct {
    const char* path;
    bool (*write)(const double*, int, const char*);
    // A printf format that is always given the length twice. RHS.dat uses it once, and printf
    // ignores surplus arguments. Since the text goes through printf, "%%%%" stands for the two
    // percent signs of the banner.
    const char* head;
    const char* line;
  } writers[] = {
      {"RHS.mm", matrixfiles::writeRhsMatrixMarket, "%%%%MatrixMarket matrix coordinate real general\n%d  1  %d\n",
       "%7d 1 % .15e\n"},
      {"solution.mm", matrixfiles::writeSolutionMatrixMarket,
       "%%%%MatrixMarket matrix coordinate real general\n%% vector written by Vector::WriteMatrixMarket\n%d 1 %d\n",
       "%d 1 %.16e\n"},
      {"RHS.dat", matrixfiles::writeRhsText, "%d\n", "%d %.15e\n"},
  };
  for (const auto& writer : writers) {
    ASSERT_TRUE(writer.write(values.data(), n, writer.path)) << writer.path;
    char text[256];
    std::snprintf(text, sizeof text, writer.head, n, n);
    std::string expected = text;
    for (int i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, writer.line, i + 1, values[static_cast<std::size_t>(i)]);
      expected += text;
    }
    // The whole file is compared at once, so a missing final newline or anything after the last
    // entry fails as well.
    EXPECT_EQ(readFile(writer.path), expected) << writer.path;
  }
}

TEST(MatrixFiles, TextFilesAreReadAsTokensOfTheFileLayer) {
  ScratchDir scratch;
  // Commas, several blanks and carriage returns (also after a trailing blank) separate tokens.
  writeFile("matrix.dat", "2   3\r\n1,1, 2.0 \r\n2 1 -1.0\r\n1 2 -1.0\n2  ,  2  2.0");
  // The last line of the file above has no newline at its end; its final number must be taken all
  // the same.
  SparseSymmetricMatrix m;
  ASSERT_TRUE(m.readMatrixData("matrix.dat"));
  expectSameMatrix(m, twoByTwo());
  writeFile("RHS.dat", "2\r\n1, -1.5\r\n2 ,0 \r\n");
  std::vector<double> back;
  ASSERT_EQ(matrixfiles::readVectorText("RHS.dat", back), ReadResult::OK);
  EXPECT_EQ(back, (std::vector<double>{-1.5, 0.0}));
  // A word where a number belongs, a short file and a missing file are refused.
  writeFile("word.dat", "2\n1 x\n2 0\n");
  EXPECT_EQ(matrixfiles::readVectorText("word.dat", back), ReadResult::INVALID);
  writeFile("short.dat", "3\n1 1.0\n2 2.0\n");
  EXPECT_EQ(matrixfiles::readVectorText("short.dat", back), ReadResult::INVALID);
  // One capture spans both calls, so the expected text is what the vector reader and then the
  // matrix reader print, in that order.
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrixfiles::readVectorText("missing.dat", back), ReadResult::CANNOT_OPEN);
  EXPECT_FALSE(m.readMatrixData("missing.dat"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The file missing.dat was not opened\nThe file missing.dat was not opened\n"
            "missing.dat file couldn't open.\n");
}

// Every field of a matrix or vector file is read whole: a number with text
// after it, hexadecimal, inf and nan, a line of other fields, an entry
// outside the matrix and text after the counted entries are refused naming
// the line and the field, never read in part or passed over.
TEST(MatrixFiles, FieldsThatDoNotReadWholeAreRefusedNamingLineAndField) {
  ScratchDir scratch;
  const std::string mm = "%%MatrixMarket matrix coordinate real general\n";
  // The three wrappers give the different readers one signature: true when the file was read, and
  // the reason in why when it was not.
  const auto matrixMarket = [](const char* path, std::string& why) {
    SparseSymmetricMatrix m;
    return m.readMatrixMarketData(path, why);
  };
  const auto rhsText = [](const char* path, std::string& why) {
    std::vector<double> v;
    return matrixfiles::readVectorText(path, v, &why) == ReadResult::OK;
  };
  // This reader is called without a string for its reason, so the message is taken from stderr.
  // That is why the expected texts of its cases carry the file name, the kind of file and a
  // newline, while the others hold the bare reason.
  const auto textMatrix = [](const char* path, std::string& why) {
    SparseSymmetricMatrix m;
    testing::internal::CaptureStderr();
    const bool read = m.readMatrixData(path);
    why = testing::internal::GetCapturedStderr();
    return read;
  };
  const struct {
    const char* name;
    std::string text;
    std::function<bool(const char*, std::string&)> read;
    std::string why;
  } cases[] = {
      {"value.mm", mm + "2 2 3\n1 1 2.0\n2 1 -1.0x\n2 2 2.0\n", matrixMarket,
       "line 4: the value \"-1.0x\" is not a number"},
      {"hex.mm", mm + "2 2 3\n1 1 0x2\n2 1 -1.0\n2 2 2.0\n", matrixMarket, "line 3: the value \"0x2\" is not a number"},
      {"inf.mm", mm + "2 2 3\n1 1 inf\n2 1 -1.0\n2 2 2.0\n", matrixMarket, "line 3: the value \"inf\" is not a number"},
      {"row.mm", mm + "2 2 3\n1 1 2.0\n2.0 1 -1.0\n2 2 2.0\n", matrixMarket, "line 4: the row \"2.0\" is not an integer"},
      {"size.mm", mm + "2 2 3x\n1 1 2.0\n2 1 -1.0\n2 2 2.0\n", matrixMarket,
       "line 2: the entry count \"3x\" is not an integer"},
      {"fields.mm", mm + "2 2 3\n1 1 2.0\n2 1 -1.0 7\n2 2 2.0\n", matrixMarket,
       "line 4: an entry line holds \"row column value\", this one 4 fields"},
      {"outside.mm", mm + "2 2 3\n1 1 2.0\n3 1 -1.0\n2 2 2.0\n", matrixMarket,
       "line 4: the entry (3, 1) lies outside the 2 x 2 matrix"},
      {"more.mm", mm + "2 2 2\n1 1 2.0\n2 2 2.0\n2 1 -1.0\n", matrixMarket,
       "line 5: an entry line after the 2 entries the size line announces"},
      {"sizefields.mm", mm + "% c\n2 2\n1 1 2.0\n", matrixMarket,
       "line 3: the size line holds 2 fields; it is \"rows columns entries\""},
      // An entry given twice was once summed; its mirror is the other triangle.
      {"twice.mm", mm + "2 2 4\n1 1 2.0\n2 1 -1.0\n2 2 2.0\n1 1 2.0\n", matrixMarket,
       "line 6: the entry (1, 1) again (first on line 3)"},
      {"twiceoff.mm", mm + "2 2 5\n1 1 2.0\n2 1 -1.0\n1 2 -1.0\n2 2 2.0\n1 2 -1.0\n", matrixMarket,
       "line 7: the entry (1, 2) again (first on line 5)"},
      {"twicelow.mm", mm + "2 2 4\n1 1 2.0\n2 1 -0.5\n2 1 -0.5\n2 2 2.0\n", matrixMarket,
       "line 5: the entry (2, 1) again (first on line 4)"},
      {"integer.mm", "%%MatrixMarket matrix coordinate integer general\n2 2 3\n1 1 2\n2 1 1.333e+01\n2 2 2\n",
       matrixMarket, "line 4: the value \"1.333e+01\" is not an integer, and the header's field is \"integer\""},
      {"RHS.dat", "2\n1 -1.5x\n2 0\n", rhsText, "line 2: the value \"-1.5x\" is not a number"},
      {"index.dat", "2\n1 -1.5\n3 0\n", rhsText, "line 3: the index 3 stands where entry 2 belongs"},
      {"count.dat", "2.0\n1 -1.5\n2 0\n", rhsText, "line 1: the entry count \"2.0\" is not an integer"},
      {"after.dat", "2\n1 -1.5\n2 0 4\n", rhsText, "line 3: \"4\" follows the items its counts announce"},
      {"nul.dat", std::string("2\n1 -1.5\0 4\n2 0\n", 17), rhsText,
       "line 2: it holds the control character 0x00 at column 7; a matrix file holds text, blanks and tabs only"},
      {"matrix.dat", "2   3\n1 1 2.0\n2 1 -1.0\n1 2 -1.0\n2 2 nan\n", textMatrix,
       "matrix.dat: corrupt text matrix file (line 5: the value \"nan\" is not a number)\n"},
      {"short.dat", "2   3\n1 1 2.0\n2 1 -1.0\n1 2 -1.0\n2 2\n", textMatrix,
       "short.dat: corrupt text matrix file (the file ends after line 5, before the value: it is cut short)\n"},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.text);
    std::string why;
    EXPECT_FALSE(c.read(c.name, why)) << c.name;
    // Compares the full text rather than searching in it, so a second reason or a stray prefix
    // fails.
    EXPECT_EQ(why, c.why) << c.name;
  }
}

TEST(MatrixFiles, CountsTheFileCannotHoldAreRefusedBeforeAllocating) {
  ScratchDir scratch;
  const std::string mm = "%%MatrixMarket matrix coordinate real general\n";
  // Turns a member function into a callable that reads into a fresh matrix each time. The
  // parameter type also picks the overload: readMatrixMarketData exists with and without a string
  // for the reason, and only the one taking just the path matches.
  const auto symmetric = [](bool (SparseSymmetricMatrix::*read)(const char*)) {
    return [read](const char* path) {
      SparseSymmetricMatrix m;
      return (m.*read)(path);
    };
  };
  const auto vector = [](const char* path) {
    std::vector<double> v;
    return matrixfiles::readVectorMatrixMarket(path, v) == ReadResult::OK;
  };
  const auto asymmetric = [](const char* path) {
    SparseAsymmetricMatrix m;
    return m.readMatrixData(path);
  };
  // The limits in the messages follow from the shortest possible text. An entry of three
  // one-character fields with separators takes 6 bytes, so 32 bytes hold at most 5; a single
  // number takes 2, the last one needing no separator, so 15 bytes hold 8. For vectors,
  // 1000000000000 is refused as a length in itself, 1000000000 only against the 124 bytes of the
  // file. In the index files the row counts follow the columns and are checked against the entries
  // still left, 3 before row 1.
  const struct {
    const char* name;
    std::string text;
    std::function<bool(const char*)> read;
    const char* message;
  } cases[] = {
      // MatrixMarket files are taken in as their entry lines are read, so
      // a size line reserves nothing the lines do not back.
      {"matrix.mm", mm + "2 2 1000000000000\n1 1 4\n", symmetric(&SparseSymmetricMatrix::readMatrixMarketData),
       "matrix.mm: corrupt MatrixMarket matrix file (the size line announces 1000000000000 entries, the file holds "
       "1: the file is cut short)\n"},
      {"rows.mm", mm + "2000000000 2000000000 1\n1 1 4\n", symmetric(&SparseSymmetricMatrix::readMatrixMarketData),
       "rows.mm: corrupt MatrixMarket matrix file (the size line announces 2000000000 rows but only 1 entries, "
       "fewer than one per row)\n"},
      {"RHS.mm", "%%MatrixMarket vector coordinate real general\n1000000000000\n1 1.0\n", vector,
       "RHS.mm: corrupt MatrixMarket vector file (it announces 1000000000000 entries, more than a vector holds)\n"},
      {"solution.mm", mm + "% vector written by Vector::WriteMatrixMarket\n1000000000 1 1000000000\n1 1 1.0\n",
       vector,
       "solution.mm: corrupt MatrixMarket vector file (it announces 1000000000 values but its 124 bytes cannot hold "
       "them)\n"},
      {"matrix.dat", "2000000000   2000000000\n1 1 1.0\n", symmetric(&SparseSymmetricMatrix::readMatrixData),
       "matrix.dat: corrupt text matrix file (it announces 2000000000 entries but its 32 bytes hold at most 5)\n"},
      {"asym.dat", "2000000000   2000000000\n1 1 1.0\n", asymmetric,
       "asym.dat: corrupt text matrix file (it announces 2000000000 entries but its 32 bytes hold at most 5)\n"},
      {"index.dat", "1 2000000000\n1\n", symmetric(&SparseSymmetricMatrix::readQNDMatrixData),
       "index.dat: corrupt index file (it announces 2000000000 entries but its 15 bytes hold at most 8)\n"},
      // Row counts whose sum would overflow an int, or that are negative.
      {"rows.dat", "2 3\n1 1 2\n2147483647 2147483647\n", symmetric(&SparseSymmetricMatrix::readQNDMatrixData),
       "rows.dat: invalid index file (row 1 counts 2147483647 entries, 3 are left)\n"},
      {"negative.dat", "2 3\n1 1 2\n-1 4\n", symmetric(&SparseSymmetricMatrix::readQNDMatrixData),
       "negative.dat: invalid index file (row 1 counts -1 entries, 3 are left)\n"},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.read(c.name)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
  }
  // A vector with its entry lines missing is a file cut short, not n zeros.
  writeFile("few.mm", "%%MatrixMarket vector coordinate real general\n10\n");
  std::vector<double> zeros;
  // The message is captured only to keep it out of the test output; its text is not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrixfiles::readVectorMatrixMarket("few.mm", zeros), ReadResult::INVALID);
  testing::internal::GetCapturedStderr();
}

// Every writer reports a write that does not reach the disk, also one seen
// only at the close, and removes what it left.
TEST(MatrixFiles, WritersOnAFullDiskFailAndLeaveNothing) {
  ScratchDir scratch;
  // Declared after scratch and therefore destroyed before it. Keep this order, as the full disk is
  // reached by the path "disk/" relative to the working directory.
  testsupport::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const SparseSymmetricMatrix m = twoByTwo();
  const double values[2] = {1.0, 2.0};
  // Starts only after the possible skip, which returns from the test and would otherwise leave the
  // capture open.
  testing::internal::CaptureStdout();
  // The lambdas bind the data and leave the path open, so writers with different parameters fit
  // one table.
  const std::pair<const char*, std::function<bool(const char*)>> writers[] = {
      {"system_matrices", [&](const char* p) { return matrixfiles::writeMatrixBinary(m, p); }},
      {"load_vector", [&](const char* p) { return matrixfiles::writeVectorBinary(values, 2, p); }},
      {"matrix.mm", [&](const char* p) { return matrixfiles::writeMatrixMarket(m, p); }},
      {"RHS.mm", [&](const char* p) { return matrixfiles::writeRhsMatrixMarket(values, 2, p); }},
      {"solution.mm", [&](const char* p) { return matrixfiles::writeSolutionMatrixMarket(values, 2, p); }},
      {"RHS.dat", [&](const char* p) { return matrixfiles::writeRhsText(values, 2, p); }},
  };
  for (const auto& [name, write] : writers) {
    const std::string full = std::string("disk/") + name;
    // The three checks belong together: the failure must be reported, no partial file may stay
    // behind, and the success elsewhere shows that the failure came from the disk and not from the
    // data.
    EXPECT_FALSE(write(full.c_str())) << name;
    EXPECT_FALSE(testsupport::fileExists(full)) << name;
    EXPECT_TRUE(write(name)) << name;  // where there is room, the same write succeeds
  }
  testing::internal::GetCapturedStdout();
}

// A MatrixMarket file is read by its header: "matrix coordinate real
// general" with "integer" and (for a matrix) "symmetric" taken too, the
// banner alone read as that; every other word is refused naming it. A
// matrix file of both triangles must give one matrix in each.
TEST(MatrixFiles, MatrixMarketHeaderWordsAndTriangles) {
  ScratchDir scratch;
  const std::string lower = "2 2 3\n1 1 4\n2 1 -1\n2 2 3\n";
  const std::string both = "2 2 4\n1 1 4\n2 1 -1\n1 2 -1\n2 2 3\n";
  // A general file may give one triangle or both. Once it gives both, each pair must agree, and a
  // missing mirror counts as 0, which is why (3, 1) = 2 alone is refused beside a complete pair
  // (2, 1) and (1, 2). The value -1.0000000000000002 is the double next to -1, a difference that
  // is accepted; -0.5 against -0.072 is not.
  const struct {
    std::string text;
    std::string why;  // empty: read as the 2 x 2 matrix 4, -1, 3
  } cases[] = {
      {"%%MatrixMarket matrix coordinate real general\n" + lower, ""},
      {"%%MatrixMarket matrix coordinate real symmetric\n" + lower, ""},
      {"%%MatrixMarket matrix coordinate integer symmetric\n" + lower, ""},
      {"%%MatrixMarket Matrix COORDINATE Real GENERAL\n" + both, ""},
      {"%%MatrixMarket\n" + both, ""},
      {"%%MatrixMarket matrix coordinate real general\n2 2 4\n1 1 4\n2 1 -1\n1 2 -1.0000000000000002\n2 2 3\n", ""},
      {"%%MatrixMarket matrix array real general\n" + lower,
       "line 1: the header word \"array\" (the format) is not read: the matrix files of a solve are \"coordinate\" "
       "there"},
      {"%%MatrixMarket vector coordinate real general\n" + lower,
       "line 1: the header word \"vector\" (the object) is not read: the matrix files of a solve are \"matrix\" "
       "there"},
      {"%%MatrixMarket matrix coordinate complex general\n" + lower,
       "line 1: the header word \"complex\" (the field) is not read: the matrix files of a solve are \"real\" or "
       "\"integer\" there"},
      {"%%MatrixMarket matrix coordinate real hermitian\n" + lower,
       "line 1: the header word \"hermitian\" (the symmetry) is not read: the matrix files of a solve are "
       "\"general\" or \"symmetric\" there"},
      {"%%MatrixMarket matrix coordinate real general extra\n" + lower,
       "line 1: the header holds 5 words after %%MatrixMarket; it is \"%%MatrixMarket matrix coordinate real "
       "general\" (or symmetric)"},
      {"%%MatrixMarketmatrix coordinate real general\n" + lower,
       "line 1: the header begins with \"%%MatrixMarketmatrix\", not with the word %%MatrixMarket"},
      // The banner is exact; the words after it are read in any case.
      {"%%matrixmarket matrix coordinate real general\n" + lower,
       "line 1: the header begins with \"%%matrixmarket\"; the banner is \"%%MatrixMarket\", exactly in that "
       "letter case"},
      {"%%MATRIXMARKET\n" + lower,
       "line 1: the header begins with \"%%MATRIXMARKET\"; the banner is \"%%MatrixMarket\", exactly in that "
       "letter case"},
      {"%%MatrixMarket matrix coordinate real general\n2 2 4\n1 1 4\n1 2 -0.5\n2 1 -0.072\n2 2 3\n",
       "line 4: the file gives both triangles but (1, 2) = -0.5 (line 4) differs from (2, 1) = -0.072 (line 5); "
       "the solve takes a symmetric matrix"},
      {"%%MatrixMarket matrix coordinate real general\n3 3 5\n1 1 4\n2 1 -1\n1 2 -1\n3 1 2\n3 3 3\n",
       "line 6: the file gives both triangles but (1, 3) is not given (0) differs from (3, 1) = 2 (line 6); the "
       "solve takes a symmetric matrix"},
  };
  for (const auto& c : cases) {
    writeFile("m.mm", c.text);
    SparseSymmetricMatrix m;
    std::string why;
    EXPECT_EQ(m.readMatrixMarketData("m.mm", why), c.why.empty()) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    // A refused file ends its case here; what the matrix then holds is not looked at.
    if (!c.why.empty()) continue;
    ASSERT_EQ(m.dim, 2);
    // Stored row by row as (1, 1), (2, 1), (2, 2). For the case with the slightly different
    // mirror, the exact -1 shows that the value of the lower triangle is the one kept.
    EXPECT_EQ(m.lower, (std::vector<double>{4, -1, 3}));
  }
  // A vector file takes "vector" for "matrix", and "general" only.
  for (const std::string header : {"%%MatrixMarket vector coordinate real general",
                                   "%%MatrixMarket matrix coordinate real symmetric"}) {
    writeFile("v.mm", header + "\n2 1 2\n1 1 1.5\n2 1 2\n");
    std::vector<double> v;
    std::string why;
    const ReadResult read = matrixfiles::readVectorMatrixMarket("v.mm", v, &why);
    // The header text decides the expected outcome: the first is accepted for its object word
    // "vector", the second has "matrix", which is accepted as well, and fails on "symmetric"
    // alone.
    if (header.find("vector") != std::string::npos) {
      EXPECT_EQ(read, ReadResult::OK) << why;
    } else {
      EXPECT_EQ(read, ReadResult::INVALID);
      EXPECT_EQ(why, "line 1: the header word \"symmetric\" (the symmetry) is not read: the vector files of a solve "
                     "are \"general\" there");
    }
  }
}
