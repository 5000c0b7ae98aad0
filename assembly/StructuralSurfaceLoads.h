#pragma once
// Surface tractions and pressures integrated over the boundary faces of
// their group, shared by the load vector and the load balance so that both
// report the same forces.
#include <functional>
#include <map>
#include <vector>

#include "core/mesh/BoundaryFace.h"

namespace fem {
class Mesh;
class Node;
class VolumeElement;
struct SurfaceIntegrationPoint;
}  // namespace fem

namespace matrix {

struct SurfaceLoadSum {
  int matched = 0;  // faces integrated
  int dropped = 0;  // faces of the group without a parent volume element
  double total[3] = {0.0, 0.0, 0.0};
};

class StructuralSurfaceLoads {
 public:
  explicit StructuralSurfaceLoads(fem::Mesh* mesh);

  // Force per area at a point of the face.
  using Traction = std::function<void(const fem::SurfaceIntegrationPoint&, double* t)>;
  // One nodal force component: node, component k, force.
  using Visit = std::function<void(const fem::Node*, int k, double force)>;

  // Integrates N_i t dA over every face of the group, in face order, with
  // the face nodes taken from the parent element in outward order.
  SurfaceLoadSum integrate(int group, const Traction& traction, const Visit& visit) const;

  static Traction constantTraction(double tx, double ty, double tz);
  // A positive pressure pushes against the outward normal.
  static Traction pressure(double p);

 private:
  std::vector<fem::BoundaryFace> faces;
  std::map<int, fem::VolumeElement*> parents;
};

// The dropped-face line of one load record, when it dropped any.
void logDroppedSurfaceLoad(const char* kind, int group, int dropped);

}  // namespace matrix
