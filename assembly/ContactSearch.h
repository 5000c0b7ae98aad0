#pragma once
// Node-to-surface contact: every node of a pair's slave surface is paired
// with the closest point of its master surface, and the normal gap there
// becomes a penalty state. The master is rigid: only slave nodes receive
// penalty terms. The surfaces are boundary groups named by the contact pairs.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/ContactGeometry.h"
#include "assembly/ContactSides.h"
#include "core/mesh/BoundaryFace.h"

namespace fem {
class Mesh;
class Node;
}  // namespace fem

namespace contact {

// The contact result of one searched slave node.
struct ContactState {
  int pair_index = 0;  // 1-based position in the stored pairs
  std::string pair_name;
  int slave_node_id = 0;
  int master_face_id = 0;
  double slave_point[3] = {0.0, 0.0, 0.0};    // current position of the node
  double closest_point[3] = {0.0, 0.0, 0.0};  // on the master face
  double master_normal[3] = {0.0, 0.0, 0.0};  // towards the slave side
  double normal_gap = 0.0;                    // negative when penetrating
  double distance = 0.0;
  double slave_area = 0.0;  // tributary
  double penetration = 0.0;
  double penalty_stiffness = 0.0;
  double force[3] = {0.0, 0.0, 0.0};
  double contact_pressure = 0.0;
  bool active = false;
  // The node lies over its master: its offset from the closest master point
  // runs along the normal, not sideways past the master's edge.
  bool over_master = false;
};

struct SlaveNodeContactData {
  int node_id = 0;
  int reserved = 0;
  double reference[3] = {0.0, 0.0, 0.0};
  double current[3] = {0.0, 0.0, 0.0};
  double area = 0.0;
};

struct MasterFaceContactData {
  int face_id = 0;
  int boundary_group_id = 0;
  int parent_element_id = 0;
  int local_face_id = 0;
  std::vector<int> node_ids;
  std::vector<Vec3> points;  // current positions of the face's nodes in the mesh
  Vec3 centroid;
  Vec3 normal;  // unit, away from the face's own body (towards the slave)
  double area = 0.0;
  Vec3 box_min;
  Vec3 box_max;
  bool quadratic_line = false;
};

using NodeMap = std::map<int, fem::Node*>;

// Whether the node lies over the master: its sideways distance from the
// closest master point, sqrt(distance^2 - gap^2), is within the contact
// tolerance and the rounding of the closest point, fem::kRoundingOfPlaces of
// the model's size (so that where the model lies does not matter). A node beyond the
// master's edge finds its closest point on that edge at any gap.
bool liesOverMaster(const Vec3& slave, const Vec3& closest, const Vec3& normal, double tolerance, double size);

// The model's size: the diagonal of the box around all its nodes (0 for none).
double modelSize(const NodeMap& nodes);

// Clears states and fills one state per searched slave node of every pair;
// true when at least one state exists. displacement holds the solved
// unknowns (entry e - 1 for equation e); empty before the solve, when only
// given displacements move a node of a pair that searches the deformed
// configuration. verbose writes the search's lines to the check log.
bool computeConfiguredContactStates(fem::Mesh* mesh, const std::vector<double>& displacement,
                                    std::vector<ContactState>& states, bool verbose);

// Searches with the solved displacements and writes the state report and
// the debug geometry. True only when there were states and both files were
// written.
bool runConfiguredContactSearch(fem::Mesh* mesh, const std::vector<double>& displacement, const char* csv_path,
                                const char* vtk_path);

namespace detail {

// Ids of the faces that augmentation turned into quadratic lines.
using QuadraticLineFaces = std::set<int>;

// A line face of a plane model with its mid node: three node ids, a normal
// in the x-y plane (|n_z| < 0.5), and made so by augmentation. A triangle
// that stands upright also has three nodes and such a normal, and must stay
// a triangle.
bool isQuadraticLineFace(const fem::BoundaryFace& face, const QuadraticLineFaces& quadraticLines);

// Gives the 2-node line faces of a plane model the mid nodes of the
// quadratic element edges they lie on; returns the number of faces changed
// and adds their ids to changed when given.
int augmentLineBoundaryFacesWithSecondOrderMidNodes(fem::Mesh* mesh, std::vector<fem::BoundaryFace>& faces,
                                                    QuadraticLineFaces* changed = nullptr);

NodeMap buildNodeMap(fem::Mesh* mesh);

// The node's displacement: its solved unknowns where the vector holds them,
// else its given values (only the given ones with an empty vector).
Vec3 displacementOf(const fem::Node& node, const std::vector<double>& displacement);

// The node's coordinates, moved by its displacement when deformed is set.
Vec3 currentPosition(const fem::Node& node, const std::vector<double>& displacement, bool deformed);

Vec3 computeSlaveCentroid(const std::vector<const fem::BoundaryFace*>& faces, const NodeMap& nodes,
                          const std::vector<double>& displacement, bool deformed);

std::vector<SlaveNodeContactData> buildSlaveNodes(const std::vector<const fem::BoundaryFace*>& faces,
                                                  const NodeMap& nodes, const std::vector<double>& displacement,
                                                  bool deformed, const QuadraticLineFaces& quadraticLines = {});

// The master faces with more than one node in the mesh, their normals
// turned by sides (ContactSides.h).
std::vector<MasterFaceContactData> buildMasterFaces(const std::vector<const fem::BoundaryFace*>& faces,
                                                    const MasterSides& sides, const NodeMap& nodes,
                                                    const std::vector<double>& displacement, bool deformed,
                                                    const QuadraticLineFaces& quadraticLines = {});

}  // namespace detail
}  // namespace contact
