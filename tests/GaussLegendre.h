#pragma once
// Gauss-Legendre rules built by the tests themselves, so integrals they
// check against do not come from the element types' own tables.
#include <cmath>
#include <vector>

namespace testsupport {

// n-point Gauss-Legendre rule on [0, 1] by Newton on P_n.
struct LineRule {
  std::vector<double> x, w;
};

inline LineRule gaussLegendre01(int n) {
  LineRule r;
  for (int i = 0; i < n; ++i) {
    double t = std::cos(M_PI * (i + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double step = p1 / dp;
      t -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    r.x.push_back(0.5 * (1.0 + t));
    r.w.push_back(1.0 / ((1.0 - t * t) * dp * dp));
  }
  return r;
}

}  // namespace testsupport
