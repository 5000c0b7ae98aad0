#pragma once
// The scale of every heat balance's relative error: the heat passing through
// the model, that is the size of what its sources put in plus, path by path
// (node by node, face by face), the positive part of what leaves through it.
// Heat that enters through one fixed face and leaves through another is so
// counted once, and a model whose heat only passes through (no volume heat,
// so net inputs and outputs are both about 0) is not measured against its
// own round-off.
#include <cmath>

namespace thermal_network {

struct HeatPassingThrough {
  double heat = 0.0;

  void source(double q) { heat += std::fabs(q); }
  void outflow(double q) {
    if (q > 0.0) heat += q;
  }
  // The residual over the heat passing through. Heat that appears or
  // vanishes also passes, so the scale is at least the residual's size: only
  // a zero residual reports 0, and a model that does not balance reports at
  // most the whole of it.
  double relative(double residual) const {
    const double scale = std::fmax(heat, std::fabs(residual));
    return scale > 0.0 ? residual / scale : 0.0;
  }
};

}  // namespace thermal_network
