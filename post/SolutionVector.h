#pragma once
// Reads the solved unknowns back from the files of the linear solve: the
// binary "solution" (a 32-bit count and that many doubles) and, when that
// cannot be read, its MatrixMarket twin "solution.mm". Entry k of the
// vector is the value of the unknown with equation number k + 1.
#include <string>
#include <vector>

namespace post {

class SolutionVector {
 public:
  SolutionVector() = delete;

  // "solution", else "solution.mm"; the result of the last reader called.
  // When both fail and reason is given, it gets why each file was refused.
  static bool read(std::vector<double>& values, std::string* reason = nullptr);

  // Both readers empty `values` first, so it is empty whenever they fail.
  // A count that is not positive, that the file is too short to hold, or a
  // short read, fails.
  static bool readBinary(const char* path, std::vector<double>& values, std::string* reason = nullptr);
  // A coordinate vector as matrixfiles::readVectorMatrixMarket reads it:
  // every entry once, each field whole; nothing is reserved for a size the
  // file's lines do not back.
  static bool readMatrixMarket(const char* path, std::vector<double>& values, std::string* reason = nullptr);
};

}  // namespace post
