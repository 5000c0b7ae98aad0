#pragma once
// A small dense toolkit for the self tests' hand-made conduction bars.
#include <vector>

namespace thermal_network {

// Gaussian elimination with partial pivoting on copies of A (n x n,
// row-major) and b. False for inconsistent sizes or a pivot of magnitude
// 1e-14 or less (singular); x is set to n zeros first.
bool solveDenseLinearSystem(std::vector<double> a, std::vector<double> b, int n, std::vector<double>& x);

// A two-node conduction bar between positions xi < xj: conductance
// k * area / (xj - xi), and a uniform volumetric heat q shared in halves.
void stamp1DBarElement(std::vector<double>& k, std::vector<double>& f, int n, int i, int j, double xi, double xj,
                       double conductivity, double area, double q);

// Fixes node `index` at `value`: the value moves to the right-hand side of
// the other rows, its row and column become the unit row.
void applyDirichlet(std::vector<double>& k, std::vector<double>& f, int n, int index, double value);

}  // namespace thermal_network
