#pragma once
// Abstract square sparse matrix and its symmetric and asymmetric branches.
#include <complex>
#include <memory>

#include "linalg/Vector.h"

class Preconditioner;
class Scaler;
namespace io {
class FreeFormattedReader;
}

class Matrix {
 public:
  int dim = 0;  // rows = columns
  int len = 0;  // stored entries

  virtual ~Matrix() = default;
  virtual double* getLower() = 0;
  virtual std::complex<double>* getComplexLower() { return nullptr; }
  virtual double* getUpper() = 0;
  virtual std::complex<double>* getComplexUpper() { return nullptr; }
  // y = A x into a caller-owned y of at least dim entries; returns y (null y: nothing, null).
  virtual Vector* product(Vector* x, Vector* y) = 0;
  virtual Vector* product(Vector* x, Vector* y, double alpha) = 0;
  virtual ComplexVector* product(ComplexVector*, ComplexVector*) { return nullptr; }
  virtual bool setElements(io::FreeFormattedReader* reader) = 0;
  virtual bool readMatrixData(const char* path) = 0;
  virtual void writeMatrixData(const char* path) = 0;
  virtual std::unique_ptr<Preconditioner> getPreconditioner() = 0;
  virtual std::unique_ptr<Scaler> getDiagonalScaling() = 0;

  // y = A x in a new vector of dim entries.
  Vector product(Vector& x) {
    Vector y(dim);
    product(&x, &y);
    return y;
  }
};

class SymmetricMatrix : public Matrix {
 public:
  virtual void setLower(int i, int j, double value) = 0;
  virtual void setLower(int, int, std::complex<double>) {}
  virtual double getLower(int i, int j) = 0;
  virtual std::complex<double> getComplexLower(int, int) { return {0.0, 0.0}; }
  using Matrix::getComplexLower;
  using Matrix::getLower;
};

class AsymmetricMatrix : public Matrix {
 public:
  virtual void setElement(int i, int j, double lowerValue, double upperValue) = 0;
  virtual void setElement(int, int, std::complex<double>, std::complex<double>) {}
  virtual void getLower(int i, int j, double& lowerValue, double& upperValue) = 0;
  virtual void getComplexLower(int, int, std::complex<double>&, std::complex<double>&) {}
  using Matrix::getComplexLower;
  using Matrix::getLower;
};
