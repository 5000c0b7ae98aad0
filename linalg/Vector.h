#pragma once
// Dense vectors of the linear systems. `size` is the logical length; `data`
// holds at least that many entries.
#include <complex>
#include <vector>

struct Vector {
  int size = 0;
  std::vector<double> data;

  Vector() = default;
  explicit Vector(int n) : size(n > 0 ? n : 0), data(n > 0 ? n : 0, 0.0) {}
};

// Named only by the complex product, which does nothing.
struct ComplexVector {
  int size = 0;
  std::vector<std::complex<double>> data;
};
