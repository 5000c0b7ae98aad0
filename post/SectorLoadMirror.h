#pragma once
// The part of a sector's point loads that is antisymmetric about its
// middle ray. The cut constraints make a sector stand for the machine
// mirrored at its cuts: there a load's part symmetric about the middle ray
// repeats from copy to copy and its antisymmetric part changes sign, so
// the latter is the machine's load only where the machine's load does
// change sign from copy to copy.
//
// The nodal forces are read as the field they stand for on the pieces
// they load: at each boundary node a pressure along the boundary's normal
// and a shear along it, or a radial, tangential and axial traction about
// the axis (those whose consistent nodal force on the loaded pieces around
// the node is the force given), so that the load is compared with its
// mirror image point by point however the nodes lie: at each node against
// the mirrored field at its mirror point, interpolated on the loaded piece
// the point falls on. The two readings differ on the chords of a curve by
// as much as the chords turn, and a cut node may carry half the machine's
// force or its own pieces' share: the reading nearest its mirror image
// speaks for the load. A uniform pressure or radial traction is its own
// mirror image on any mesh of a mirror-half outline.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace config {
class Conditions;
}
namespace fem {
class Mesh;
}

namespace motor_nvh {

struct PointLoad {
  int node_id = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double f[3] = {0.0, 0.0, 0.0};
};

struct LoadMirrorParts {
  double whole = 0.0;          // 2-norm of all the forces
  double borne = 0.0;          // of what the model carries: less what the cuts take
  double antisymmetric = 0.0;  // 2-norm of the antisymmetric part, force by force
  int largest_node = 0;        // the node of its largest share, 0 when none
};

// A node of a cut face: side 0 at theta_min, 1 at theta_max.
struct SectorCutNode {
  int node_id = 0;
  int side = 0;
};

// Where the sector lies: the axis (cx, cy) parallel to z, the polar angle
// of its middle ray and its angle (radians), and the angle within which a
// point counts as lying where it should (radians, at its radius).
struct SectorPlace {
  double cx = 0.0, cy = 0.0;
  double middle = 0.0;
  double sector = 0.0;
  double angleTolerance = 0.0;
};

// The sector's boundary read once; each load is then judged against it.
class SectorLoadMirror {
 public:
  SectorLoadMirror(fem::Mesh& mesh, const SectorPlace& place, const std::vector<SectorCutNode>& cut);
  ~SectorLoadMirror();
  SectorLoadMirror(const SectorLoadMirror&) = delete;
  SectorLoadMirror& operator=(const SectorLoadMirror&) = delete;

  // The loads' antisymmetric part: at every boundary node that stands for
  // the field (loaded or not) half the given force less the consistent
  // force of the mirrored field there; a load on a node that stands for
  // none (inside the model, a point force on unloaded pieces, or where the
  // pieces around it give no normal) against the mirrored force at the
  // node at its mirror point, counted twice where no node stands there. The force normal to a cut, which the cut constraint
  // takes, is left out of both the antisymmetric part and `borne`.
  LoadMirrorParts parts(const std::vector<PointLoad>& loads) const;

  // The consistent nodal forces of the loads' mirror image, at the nodes
  // where they are not 0: the symmetric part of the loads is the mean of
  // the two, the antisymmetric part half their difference. A force along a
  // cut's normal is its own image.
  std::vector<PointLoad> mirrored(const std::vector<PointLoad>& loads) const;

 private:
  using Vec3 = std::array<double, 3>;
  struct Reading;
  std::vector<std::size_t> gather(const std::vector<PointLoad>& loads, std::vector<Vec3>& force) const;
  Reading mirroredForces(const std::vector<Vec3>& force, const std::vector<std::size_t>& loaded) const;
  void complete(Reading& reading, const std::vector<Vec3>& force) const;
  double antisymmetric2(std::size_t k, const Vec3& force, const Vec3& mirrored, const std::vector<bool>& field) const;
  struct Data;
  std::unique_ptr<Data> data_;
};

// The mirror of the sector the run detected: about its axis point and
// middle ray, its cut nodes paired across the cuts, within its
// ANGLE_TOLERANCE_DEG.
std::unique_ptr<SectorLoadMirror> detectedSectorLoadMirror(const config::Conditions& record, fem::Mesh& mesh);

}  // namespace motor_nvh
