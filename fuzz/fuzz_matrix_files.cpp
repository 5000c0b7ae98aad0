// Matrix, vector, index, coefficient and solution files: the first byte
// picks the reader, the rest is the file.
#include <vector>

#include "FuzzSupport.h"
#include "linalg/Equation.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SolveLinearMatrixEquation.h"
#include "linalg/SparseAsymmetricMatrix.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "post/SolutionVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  if (size == 0) return 0;
  const char* const names[] = {"system_matrices", "matrix.mm", "matrix.dat", "load_vector", "RHS.mm", "RHS.dat",
                               "index.dat",       "coeff.dat", "solution",   "solution.mm"};
  // Eleven picks share ten names: picks 0 to 9 read the file of the same index, while pick 10
  // wraps to name 0 and writes its own files in the default case. A first byte of 18 gives pick 7,
  // the coefficient file; 21 gives pick 10.
  const int pick = data[0] % 11;
  const char* name = names[pick % 10];
  fuzzsupport::writeInput(name, data + 1, size - 1);
  fuzzsupport::refusalIsFine([&] {
    std::vector<double> values;
    SparseSymmetricMatrix matrix;
    SparseAsymmetricMatrix asymmetric;
    switch (pick) {
      case 0: matrix.readMatrixBinaryData(name); break;
      case 1: matrix.readMatrixMarketData(name); break;
      case 2: matrix.readMatrixData(name); asymmetric.readMatrixData(name); break;
      case 3: matrixfiles::readVectorBinary(name, values); break;
      case 4: matrixfiles::readVectorMatrixMarket(name, values); break;
      case 5: matrixfiles::readVectorText(name, values); break;
      case 6: matrix.readQNDCoeffOfMatrix(name); break;
      case 7: {
        // The coefficient file after a small valid index file.
        static const uint8_t index[] = "2 3\n1 1 2\n1 2\n";
        // The size less one leaves out the literal's terminating null byte. The input itself is
        // already in coeff.dat.
        fuzzsupport::writeInput("index.dat", index, sizeof index - 1);
        Equation equation;
        readQNDData(equation, matrix);
        break;
      }
      case 8: post::SolutionVector::readBinary(name, values); break;
      case 9: post::SolutionVector::readMatrixMarket(name, values); break;
      default: {
        // The index file before a coefficient file of zeros.
        fuzzsupport::writeInput("index.dat", data + 1, size - 1);
        // The 16 bytes are eight zeros, seven spaces and the newline, without the terminating
        // null.
        fuzzsupport::writeInput("coeff.dat", reinterpret_cast<const uint8_t*>("0 0 0 0 0 0 0 0\n"), 16);
        Equation equation;
        readQNDData(equation, matrix);
        break;
      }
    }
  });
  return 0;
}
