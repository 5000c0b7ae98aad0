#pragma once
// The places of one side of a gap binned by angle about the z axis and by
// height: the grid on which the pairing finds the nearest target face and
// the projection the target faces a source face lies over. Each item is a
// box of angle x height (a point for a face's centroid, the span of its
// nodes for a whole face) and is listed in every cell its box covers.
//
// Cells are about the items' size, at most about two per item, and an item
// is listed in a bounded number of cells on average: memory and building
// time grow with the item count alone, whatever the surface's shape (a
// target of flat faces at two heights gets no more cells than faces).
#include <vector>

namespace thermal_analysis {

struct AngleHeightBox {
  double thetaLo = 0.0, thetaHi = 0.0;  // radians, thetaLo <= thetaHi < thetaLo + 2 pi
  double zLo = 0.0, zHi = 0.0;
  bool around = false;  // every angle: a face about the axis
};

class GapAngleHeightGrid {
 public:
  // Boxes that are not finite are listed nowhere. radius: a typical
  // distance of the items from the axis, which sets how long a cell is
  // around against along when the items are points.
  GapAngleHeightGrid(const std::vector<AngleHeightBox>& boxes, double radius);

  bool empty() const { return cellStart.size() <= 1; }
  int thetaCells() const { return nTheta; }
  int zCells() const { return nZ; }
  // The cell column and row of an angle (any finite one, wrapped) and of a
  // height (clamped to the grid); 0 for a value that is not finite.
  int thetaCell(double theta) const;
  int zCell(double z) const;
  int cellIndex(int t, int z) const { return z * nTheta + t; }
  // How many listings the cells hold in all.
  std::size_t listingCount() const { return items.size(); }

  // The items listed in one cell, ascending.
  const int* begin(int cell) const { return items.data() + cellStart[static_cast<std::size_t>(cell)]; }
  const int* end(int cell) const { return items.data() + cellStart[static_cast<std::size_t>(cell) + 1]; }

  // Every cell a box covers, each once.
  template <class Visit>
  void forEachCell(const AngleHeightBox& box, Visit visit) const {
    if (empty()) return;
    int t0 = 0, count = 0, z0 = 0, z1 = 0;
    if (!span(box, t0, count, z0, z1)) return;
    for (int z = z0; z <= z1; ++z)
      for (int k = 0; k < count; ++k) visit(cellIndex((t0 + k) % nTheta, z));
  }

 private:
  int nTheta = 1, nZ = 1;
  double stepTheta = 1.0, stepZ = 1.0, zFirst = 0.0;
  std::vector<int> cellStart;  // per cell, where its items start; one more entry at the end
  std::vector<int> items;
  // The cell columns (from t0, count of them, wrapping) and rows a box covers.
  bool span(const AngleHeightBox& box, int& t0, int& count, int& z0, int& z1) const;
};

}  // namespace thermal_analysis
