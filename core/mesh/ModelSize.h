#pragma once
// The size of a model and the rounding its places carry. A place computed
// from node coordinates (a closest point, a radius) carries rounding of the
// model's size wherever the model lies: two places, or two distances, that
// differ by less than kRoundingOfPlaces of that size are one.
namespace fem {

class Node;

constexpr double kRoundingOfPlaces = 1e-9;

// The box around the nodes added; its diagonal is the model's size.
class ModelBox {
 public:
  void add(const Node& node);
  // The diagonal: 0 for no node or a box that is not finite.
  double size() const;
  // What places of this model may differ by through rounding alone.
  double rounding() const { return kRoundingOfPlaces * size(); }

 private:
  bool empty = true;
  double low[3] = {0.0, 0.0, 0.0};
  double high[3] = {0.0, 0.0, 0.0};
};

}  // namespace fem
