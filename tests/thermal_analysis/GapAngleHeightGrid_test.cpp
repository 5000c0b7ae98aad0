// The angle x height grid lists every box in the cell of every place the
// box covers, and stays linear in the boxes whatever their shape: no more
// cells than twice the boxes, no more listings than eight per box (flat
// faces at two heights once made a grid of 4,096 rows for two of them).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "thermal_analysis/GapAngleHeightGrid.h"

namespace {

using thermal_analysis::AngleHeightBox;
using thermal_analysis::GapAngleHeightGrid;

void expectLinear(const GapAngleHeightGrid& grid, std::size_t boxes) {
  EXPECT_LE(static_cast<std::size_t>(grid.thetaCells()) * grid.zCells(), 2 * boxes);
  EXPECT_LE(grid.listingCount(), 8 * boxes);
}

// Every place inside a box finds the box in its cell.
void expectFound(const GapAngleHeightGrid& grid, const std::vector<AngleHeightBox>& boxes, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t j = 0; j < boxes.size(); j += 7) {
    const AngleHeightBox& b = boxes[j];
    for (int k = 0; k < 3; ++k) {
      const double theta = b.around ? 2.0 * M_PI * unit(random) : b.thetaLo + (b.thetaHi - b.thetaLo) * unit(random);
      const double z = b.zLo + (b.zHi - b.zLo) * unit(random);
      const int cell = grid.cellIndex(grid.thetaCell(theta), grid.zCell(z));
      EXPECT_TRUE(std::set<int>(grid.begin(cell), grid.end(cell)).count(static_cast<int>(j)) == 1) << j;
    }
  }
}

TEST(GapAngleHeightGrid, FlatFacesAtTwoHeightsKeepTheGridLinear) {
  std::mt19937 random(3);
  for (int around : {128, 256}) {
    // Annuli of flat faces (no height) at z = 0 and z = 0.1, 64 rings each.
    std::vector<AngleHeightBox> boxes;
    for (double z : {0.0, 0.1})
      for (int ring = 0; ring < 64; ++ring)
        for (int k = 0; k < around; ++k) {
          const double step = 2.0 * M_PI / around, lo = -M_PI + k * step;
          boxes.push_back({lo - 1e-3 * step, lo + 1.001 * step, z, z, false});
        }
    const GapAngleHeightGrid grid(boxes, 0.1);
    expectLinear(grid, boxes.size());
    expectFound(grid, boxes, random);
  }
}

TEST(GapAngleHeightGrid, FacesAboutTheAxisAndPointsKeepTheGridLinear) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<AngleHeightBox> faces, points;
  for (int k = 0; k < 4000; ++k) {
    const double z = unit(random);
    faces.push_back({0.0, 0.0, z, z + 0.01, true});  // a disk's faces about the axis
    const double theta = -M_PI + 2.0 * M_PI * unit(random);
    points.push_back({theta, theta, z, z, false});
  }
  AngleHeightBox notFinite;
  notFinite.zLo = notFinite.zHi = NAN;
  points.push_back(notFinite);
  for (const auto* boxes : {&faces, &points}) {
    const GapAngleHeightGrid grid(*boxes, 1.0);
    expectLinear(grid, boxes->size());
    expectFound(grid, boxes == &points ? std::vector<AngleHeightBox>(points.begin(), points.end() - 1) : faces,
                random);
  }
}

}  // namespace
