#pragma once
#include <memory>

#include "linalg/Matrix.h"
#include "linalg/Vector.h"

// A linear system: the matrix is the caller's, the right-hand side is owned.
struct Equation {
  int dim = 0;
  Matrix* matrix = nullptr;
  std::unique_ptr<Vector> rhs;
};
