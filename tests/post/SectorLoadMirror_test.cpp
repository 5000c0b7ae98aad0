// The antisymmetric part of a sector's load, read as a field over its
// boundary: a uniform pressure (consistent nodal forces, the cut nodes
// carrying half the ring's force) is its own mirror image on a ring
// sector whose nodes are not mirrored, wherever it lies and however its
// nodes are numbered; a pressure cos 3 theta on 60 degrees and a
// tangential cos 8 theta on 45 degrees are antisymmetric as a whole, their
// sin counterparts symmetric.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "MeshBuilders.h"
#include "post/SectorLoadMirror.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRi = 0.08, kRo = 0.1;
constexpr int kLayers = 2;

// A plane ring sector of 4-node quadrilaterals whose nodes lie at the given
// angles (degrees, from 0 to the sector's angle), turned by `start` about
// `centre`; node ids are scrambled so that numbering cannot matter.
struct Sector {
  explicit Sector(std::vector<double> a, double s = 0.0, double x = 0.0, double y = 0.0)
      : angles(std::move(a)), start(s), cx(x), cy(y) {
    build();
  }
  std::vector<double> angles;
  double start = 0.0;
  double cx = 0.0, cy = 0.0;
  std::unique_ptr<fem::Mesh> mesh;
  std::vector<int> outer;  // ids of the outer nodes by angle
  std::vector<motor_nvh::SectorCutNode> cut;

  int id(int i, int j) const { return 1 + ((i * 97 + j * 13) % 1009) * 3; }
  double sweep() const { return angles.back(); }
  double theta(int j) const { return (start + angles[static_cast<std::size_t>(j)]) * kPi / 180.0; }

  void build() {
    std::vector<meshbuilders::NodeSpec> nodes;
    const int m = static_cast<int>(angles.size()) - 1;
    for (int i = 0; i <= kLayers; ++i)
      for (int j = 0; j <= m; ++j) {
        const double r = kRi + (kRo - kRi) * i / kLayers;
        nodes.push_back({id(i, j), cx + r * std::cos(theta(j)), cy + r * std::sin(theta(j)), 0.0});
        if (j == 0 || j == m) cut.push_back({id(i, j), j == 0 ? 0 : 1});
      }
    std::vector<meshbuilders::ElementSpec> quads;
    for (int i = 0; i < kLayers; ++i)
      for (int j = 0; j < m; ++j)
        quads.push_back({&fem::SurfaceElementType::QUAD_N4E4, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}});
    mesh = meshbuilders::buildMesh(nodes, {}, quads);
    for (int j = 0; j <= m; ++j) outer.push_back(id(kLayers, j));
  }

  motor_nvh::SectorPlace place() const {
    motor_nvh::SectorPlace p;
    p.cx = cx;
    p.cy = cy;
    p.middle = (start + 0.5 * sweep()) * kPi / 180.0;
    p.sector = sweep() * kPi / 180.0;
    p.angleTolerance = 0.1 * kPi / 180.0;
    return p;
  }

  // The consistent nodal forces of the traction traction(theta) (radial,
  // tangential) on the outer arc of the ring of turned copies, each node
  // taking its share of the two chords beside it; a cut node half of it.
  std::vector<motor_nvh::PointLoad> loads(const std::function<std::pair<double, double>(double)>& traction) const {
    const int m = static_cast<int>(angles.size()) - 1;
    const auto at = [&](double deg) {
      const double t = (start + deg) * kPi / 180.0;
      return std::array<double, 2>{cx + kRo * std::cos(t), cy + kRo * std::sin(t)};
    };
    std::vector<motor_nvh::PointLoad> out;
    for (int j = 0; j <= m; ++j) {
      const double before = j > 0 ? angles[static_cast<std::size_t>(j - 1)] : angles[static_cast<std::size_t>(m - 1)] - sweep();
      const double after = j < m ? angles[static_cast<std::size_t>(j + 1)] : angles[1] + sweep();
      const double here = angles[static_cast<std::size_t>(j)];
      const auto node = at(here);
      const auto [fr, ft] = traction(theta(j));
      motor_nvh::PointLoad load;
      load.node_id = outer[static_cast<std::size_t>(j)];
      load.x = node[0];
      load.y = node[1];
      for (double other : {before, after}) {
        const auto far = at(other);
        const double dx = far[0] - node[0], dy = far[1] - node[1];
        const double length = std::hypot(dx, dy);
        // The chord's outward normal and its direction of growing angle.
        double nx = dy / length, ny = -dx / length;
        if (nx * (node[0] - cx) + ny * (node[1] - cy) < 0.0) nx = -nx, ny = -ny;
        const double tx = -ny, ty = nx;
        const double share = (j == 0 || j == m ? 0.25 : 0.5) * length;
        load.f[0] += share * (fr * nx + ft * tx);
        load.f[1] += share * (fr * ny + ft * ty);
      }
      out.push_back(load);
    }
    return out;
  }

  double share(const std::function<std::pair<double, double>(double)>& traction) const {
    const motor_nvh::SectorLoadMirror mirror(*mesh, place(), cut);
    const motor_nvh::LoadMirrorParts parts = mirror.parts(loads(traction));
    return parts.antisymmetric / parts.borne;
  }
};

const std::vector<double> kGraded60 = {0, 4, 11, 19, 30, 37, 46, 52, 60};

// Rays from 0 to sweep at t = sweep (u + 0.08 sin(pi u)), u = j / n: no
// ray is the mirror image of another about the middle. Fine enough to
// resolve order 8 on 45 degrees.
std::vector<double> graded(double sweep, int n) {
  std::vector<double> rays;
  for (int j = 0; j <= n; ++j) {
    const double u = static_cast<double>(j) / n;
    rays.push_back(sweep * (u + 0.08 * std::sin(kPi * u)));
  }
  return rays;
}

TEST(SectorLoadMirror, UniformPressureIsItsOwnMirrorImageOnAGradedSector) {
  for (const auto& [start, cx, cy] : {std::tuple{0.0, 0.0, 0.0}, {37.0, 0.0, 0.0}, {170.0, 0.3, -0.2}}) {
    const Sector sector(kGraded60, start, cx, cy);
    EXPECT_LT(sector.share([](double) { return std::pair{-1e4, 0.0}; }), 1e-12) << start;
  }
}

TEST(SectorLoadMirror, OrderPressuresAndShearsSplitByTheirParity) {
  // About the middle ray (30 and 22.5 degrees) cos 3t and the tangential
  // cos 8t change sign, sin 3t and sin 8t keep it.
  const Sector sixty(graded(60.0, 36));
  EXPECT_GT(sixty.share([](double t) { return std::pair{std::cos(3 * t), 0.0}; }), 0.95);
  EXPECT_LT(sixty.share([](double t) { return std::pair{std::sin(3 * t), 0.0}; }), 0.02);
  const Sector fortyFive(graded(45.0, 48));
  EXPECT_GT(fortyFive.share([](double t) { return std::pair{0.0, std::cos(8 * t)}; }), 0.95);
  EXPECT_LT(fortyFive.share([](double t) { return std::pair{0.0, std::sin(8 * t)}; }), 0.02);
}

TEST(SectorLoadMirror, APointForceWithoutAMirrorImageIsWhollyAntisymmetric) {
  const Sector sector(kGraded60);
  // One radial force at the outer node at 19 degrees: at its mirror point
  // (41 degrees) no force stands.
  std::vector<motor_nvh::PointLoad> loads(1);
  loads[0].node_id = sector.outer[3];
  const double t = sector.theta(3);
  loads[0].f[0] = std::cos(t);
  loads[0].f[1] = std::sin(t);
  const motor_nvh::SectorLoadMirror mirror(*sector.mesh, sector.place(), sector.cut);
  const motor_nvh::LoadMirrorParts parts = mirror.parts(loads);
  EXPECT_DOUBLE_EQ(parts.whole, 1.0);
  EXPECT_GT(parts.antisymmetric / parts.borne, 0.7);
  EXPECT_EQ(parts.largest_node, sector.outer[3]);
}

}  // namespace
