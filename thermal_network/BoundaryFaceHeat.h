#pragma once
// The heat each boundary face passes out of the solved system. A fixed
// temperature takes what the system's own rows say: the nodal reaction of a
// fixed node, f_i - sum_j K_ij T_j over its whole assembled row (element
// conduction, film terms and its own shares of every load), shared among the
// fixed-temperature faces around it by their nodal weights (integral of N_i
// dA). A film face passes h (integral of T dA - T_inf A), a network port's
// face the same towards its circuit temperature, a flux face -q A.
// The face rows, the group rows and the balance therefore add up to the
// volume heat to solver tolerance, which element-mean gradients half an
// element inside the boundary cannot do.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/mesh/BoundaryFace.h"
#include "thermal_network/BoundaryResultDetail.h"

namespace fem {
class Mesh;
class PotentialSourceSet;
class VolumeElement;
}  // namespace fem

namespace thermal_network {

// What the film-coefficient ports of an evaluated network do at the boundary.
struct PortBoundaryHeat {
  // Node id -> heat a port (or a gap coupling) takes from that
  // given-temperature node directly (its share at given temperatures, which
  // no solved row carries); it leaves through the port, not the node.
  std::map<int, double> drawAtFixedNodes;
  // (parent element id, local face index) -> (h, circuit temperature) of
  // the port on that face: the face passes h (integral of T dA - T_c A), as
  // a film face does.
  std::map<std::pair<int, int>, std::pair<double, double>> faceFilms;
};

namespace boundary_result_detail {

// Node id -> heat leaving the solved system through that given-temperature
// node (nodes with a scalar unknown carry none: their rows are solved).
std::map<int, double> fixedNodeOutflow(fem::Mesh* mesh, const std::vector<double>& solution,
                                       const fem::PotentialSourceSet* sources);

struct BoundaryFaceHeat {
  std::vector<double> fixedHeat;      // per face: its share of the fixed nodes' heat
  std::vector<double> conditionHeat;  // per face: what its film and flux conditions pass
  // conditionHeat by kind, per face: films, given fluxes, network ports.
  std::vector<double> filmHeat, fluxHeat, portHeat;
  std::vector<int> parentElementIds;  // per face, to place its heat in a component
  // Per face, found once for every report: the parent element its id names
  // (null for none), whether the face could be built and weighted from it,
  // and then its integral of T dA (0 otherwise).
  std::vector<const fem::VolumeElement*> parents;
  std::vector<char> weighted;
  std::vector<double> temperatureIntegral;
  // Node id -> heat leaving through that given-temperature node, less what a
  // port draws from it directly: the heat fixedHeat shares out.
  std::map<int, double> fixedNodeHeat;
  // Groups whose own condition fixes temperatures (given-temperature
  // surfaces; without any, groups with a face whose nodes are all fixed),
  // and groups that had to take the heat of a fixed node lying on none of
  // those. Group 0 when a fixed node lies on no boundary face at all.
  std::set<int> fixedGroups;
  double offBoundaryFixedHeat = 0.0;  // of fixed nodes on no boundary face (counted in group 0)
  double total(std::size_t face) const { return fixedHeat[face] + conditionHeat[face]; }
};

// ports: what the film-coefficient ports of a network take (their faces count
// as film faces).
BoundaryFaceHeat computeBoundaryFaceHeat(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces,
                                         const std::vector<double>& solution,
                                         const fem::PotentialSourceSet* sources,
                                         const PortBoundaryHeat& ports = {});

// The same for the mesh's own boundary faces and volume elements: what the
// flux file and the boundary heat report both read, computed once for both.
BoundaryFaceHeat computeMeshBoundaryFaceHeat(fem::Mesh* mesh, const std::vector<double>& solution,
                                             const fem::PotentialSourceSet* sources,
                                             const PortBoundaryHeat& ports = {});

}  // namespace boundary_result_detail
}  // namespace thermal_network
