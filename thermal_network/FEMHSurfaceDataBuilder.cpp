// Every face is keyed by its corner ids, ascending, whichever way the port
// names it (automatic group, named group or boundary group id), so a face
// claimed by two ports is found on second-order meshes too.
#include "thermal_network/FEMHSurfaceDataBuilder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "assembly/FaceMatrix.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/BoundaryFaceDetail.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodePlaces.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace thermal_network {

namespace {

struct ResolvedFace {
  config::FaceKey key;
  int elementId = 0;
  int localFace = -1;
  double normal[3] = {0.0, 0.0, 0.0};
};

struct PortSums {
  std::map<int, double> weightByEquation;
  std::set<int> nodeIds;
  std::map<int, FEMHSurfaceData::FixedNode> fixedNodes;  // by node id
  double fixedCouplingSum = 0.0;
  double area = 0.0;
  int faceCount = 0;
  bool anyNode = false;
  // The face matrix over the free unknowns (lumped faces on the diagonal),
  // needed once a face brings its consistent matrix.
  bool consistent = false;
  std::map<std::pair<int, int>, double> matrix;
  std::map<int, double> fixedColumnWeight;  // by equation
  std::map<int, double> fixedCoupling;      // by equation
  std::map<int, std::map<int, double>> fixedNodeColumns;  // node id -> equation -> value
  std::vector<FEMHSurfaceData::Face> faces;
};

// A face node: its equation id, or -1 and its given temperature.
struct FaceNode {
  int equation = -1;
  double temperature = 0.0;
};

// The consistent face matrix of a face that is not lumped, spread over free
// rows, fixed-temperature columns and the rows of fixed nodes.
void addConsistentFace(const matrix::FaceMatrix& face, fem::Node* const* nodes, const FaceNode* faceNodes,
                       PortSums& sums) {
  const int nf = face.n;
  for (int a = 0; a < nf; ++a)
    for (int b = 0; b < nf; ++b) {
      const double v = face.at(a, b);
      const FaceNode& row = faceNodes[a];
      const FaceNode& column = faceNodes[b];
      if (row.equation >= 0 && column.equation >= 0) {
        sums.matrix[{row.equation, column.equation}] += v;
      } else if (row.equation >= 0) {
        sums.fixedColumnWeight[row.equation] += v;
        sums.fixedCoupling[row.equation] += v * column.temperature;
      } else if (column.equation >= 0) {
        sums.fixedNodeColumns[nodes[a]->id][column.equation] += v;
      } else {
        sums.fixedNodes[nodes[a]->id].fixedColumnProduct += v * column.temperature;
      }
    }
}

// Integrates one face into the port; false with the message.
bool addFace(const std::string& port, const ResolvedFace& face, double faceArea, const ElementMap& elements,
             int femUnknownCount, PortSums& sums, std::string& error) {
  ++sums.faceCount;
  const auto parent = elements.find(face.elementId);
  if (parent == elements.end() || face.localFace < 0) {
    error = "FEMH port '" + port + "' matched a boundary face without a parent volume element.";
    return false;
  }
  fem::Node* nodes[matrix::MAX_FACE_NODES] = {};
  const fem::SurfaceElementType* type =
      parent->second->setSurfaceNodes(nodes, face.localFace, fem::VolumeElement::OUTWARD, 0);
  if (type == nullptr) {
    error = "FEMH port '" + port + "' failed to reconstruct a boundary face.";
    return false;
  }
  // h multiplies the port's sums when they are stamped.
  matrix::FaceMatrix integrals;
  const bool sound = matrix::integrateFace(nodes, type->no_nodes, 1.0, integrals);
  // A face that cannot be integrated would add its area with no weights: a
  // conductance to 0 degrees that loses heat. Refuse it instead.
  if (!integrals.integrated) {
    error = "FEMH port '" + port + "' has a face without a surface integration rule.";
    return false;
  }
  // Rows that miss their weights would move heat the port's results (from
  // the weights) do not show.
  if (!sound) {
    error = "FEMH port '" + port + "' has a face of element " + std::to_string(face.elementId) +
            " whose face matrix rows do not sum to their weights.";
    return false;
  }
  const int nf = integrals.n;
  const double* omega = integrals.w;
  sums.area += faceArea;
  sums.faces.push_back({face.elementId, face.localFace});
  FaceNode faceNodes[matrix::MAX_FACE_NODES];
  // Lumping suits faces of corner nodes whose integrals are all positive.
  // On faces with mid-side nodes it is indefinite (-A/12 at the corners of
  // 8-node quadrilaterals, 0 on flat 6-node triangles) or, where curvature
  // makes the corners' integrals just positive, far from the film it stands for.
  bool lumped = type->no_vertices <= 0 || nf <= type->no_vertices;
  for (int a = 0; a < nf; ++a) {
    fem::Node* node = nodes[a];
    if (node == nullptr || !node->potential) {
      error = "FEMH port '" + port +
              "' surface contains a node without a temperature DOF. Check FEMH and temperature boundary settings.";
      return false;
    }
    sums.anyNode = true;
    sums.nodeIds.insert(node->id);
    const fem::Variable* freeVar = node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
    const fem::Variable* given = node->potential->findVariable(fem::Variable::SCALAR_GIVEN);
    if (freeVar == nullptr && given == nullptr) {
      error = "FEMH port '" + port +
              "' surface contains a node that is neither an active temperature unknown nor a fixed temperature. "
              "Please split boundary groups so FEMH faces and unsupported temperature constraints do not overlap.";
      return false;
    }
    lumped = lumped && omega[a] > 0.0;
    if (freeVar != nullptr) {
      if (freeVar->id < 1 || freeVar->id > femUnknownCount) {
        error = "FEMH port '" + port + "' found an invalid FEM equation id.";
        return false;
      }
      faceNodes[a].equation = freeVar->id - 1;
      sums.weightByEquation[freeVar->id - 1] += omega[a];
    } else {
      faceNodes[a].temperature = given->value;
      FEMHSurfaceData::FixedNode& fixed = sums.fixedNodes[node->id];
      fixed.nodeId = node->id;
      fixed.weight += omega[a];
      fixed.temperature = given->value;
      sums.fixedCouplingSum += given->value * omega[a];
    }
  }
  if (!lumped) {
    sums.consistent = true;
    addConsistentFace(integrals, nodes, faceNodes, sums);
    return true;
  }
  for (int a = 0; a < nf; ++a) {
    if (faceNodes[a].equation >= 0)
      sums.matrix[{faceNodes[a].equation, faceNodes[a].equation}] += omega[a];
    else
      sums.fixedNodes[nodes[a]->id].fixedColumnProduct += omega[a] * faceNodes[a].temperature;
  }
  return true;
}

// The face matrix, its fixed-temperature columns and the rows of the fixed
// nodes, once a face brought its consistent matrix.
void fillConsistentCoupling(const PortSums& sums, FEMHSurfaceData& port) {
  const std::vector<int>& ids = port.equationIds;
  // Every equation of the matrix received weight, so it is in equationIds.
  auto position = [&ids](int equation) {
    return static_cast<int>(std::lower_bound(ids.begin(), ids.end(), equation) - ids.begin());
  };
  // The map runs by row, then column, as the entries are to be ordered.
  port.M.reserve(sums.matrix.size());
  for (const auto& [at, value] : sums.matrix) port.M.push_back({position(at.first), position(at.second), value});
  for (const auto& [equation, value] : sums.fixedColumnWeight) port.fixedColumnWeight[position(equation)] = value;
  for (const auto& [equation, value] : sums.fixedCoupling) port.fixedCoupling[position(equation)] = value;
  for (FEMHSurfaceData::FixedNode& node : port.fixedNodes) {
    const auto columns = sums.fixedNodeColumns.find(node.nodeId);
    if (columns == sums.fixedNodeColumns.end()) continue;
    node.freeColumns.assign(columns->second.begin(), columns->second.end());
  }
}

FEMHSurfaceData makeRecord(const config::NetworkElement& element, const PortSums& sums) {
  FEMHSurfaceData port;
  port.portName = element.name;
  port.surfaceGroupName = element.surface;
  port.circuitNodeId = element.node1;
  port.h = element.value;
  for (const auto& [equation, weight] : sums.weightByEquation) {
    port.equationIds.push_back(equation);
    port.w.push_back(weight);
  }
  const std::size_t n = port.w.size();
  port.fixedCoupling.assign(n, 0.0);
  port.fixedColumnWeight.assign(n, 0.0);
  port.fixedCouplingSum = sums.fixedCouplingSum;
  port.area = sums.area;
  port.faceCount = sums.faceCount;
  port.femNodeCount = static_cast<int>(sums.nodeIds.size());
  port.fixedDofCount = static_cast<int>(sums.fixedNodes.size());
  for (const auto& entry : sums.fixedNodes) port.fixedNodes.push_back(entry.second);
  port.faces = sums.faces;
  port.consistent = sums.consistent;
  if (sums.consistent) {
    fillConsistentCoupling(sums, port);
  } else {
    // Lumped surface coupling: the weights on the diagonal.
    port.M.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
      port.M.push_back({static_cast<int>(k), static_cast<int>(k), port.w[k]});
  }
  return port;
}

// The sorted corner node ids of a volume element's face; empty without one,
// or when `keep` refuses a corner.
template <class Keep>
std::vector<int> faceCorners(const fem::VolumeElement& element, int localFace, Keep keep) {
  fem::Node* nodes[9] = {};
  const fem::SurfaceElementType* type = element.setSurfaceNodes(nodes, localFace, fem::VolumeElement::OUTWARD, 0);
  std::vector<int> corners;
  if (type == nullptr) return corners;
  for (int k = 0; k < type->no_vertices && k < 9; ++k) {
    if (nodes[k] == nullptr) continue;
    if (!keep(nodes[k])) return {};
    corners.push_back(nodes[k]->id);
  }
  std::sort(corners.begin(), corners.end());
  return corners;
}

struct InsideFaces {
  int count = 0;
  int firstElement = 0;
  int firstFace = 0;
};

// The port's faces that a second volume element has too.
InsideFaces facesInsideTheBody(fem::Mesh* mesh, const ElementMap& elements, const std::vector<ResolvedFace>& faces) {
  std::map<std::vector<int>, int> holders;  // corners of a port face -> volume faces having them
  std::vector<std::vector<int>> portCorners;
  const auto any = [](const fem::Node*) { return true; };
  for (const ResolvedFace& face : faces) {
    const auto parent = elements.find(face.elementId);
    portCorners.push_back(parent == elements.end() || face.localFace < 0
                              ? std::vector<int>()
                              : faceCorners(*parent->second, face.localFace, any));
    if (!portCorners.back().empty()) holders[portCorners.back()] = 0;
  }
  InsideFaces inside;
  if (holders.empty()) return inside;
  // Only a face whose corners are all corners of port faces can be one:
  // the others (most of the body) are passed over by their nodes' places,
  // without a key. A node outside the node array is looked at as before.
  const fem::NodeSet noNodes(0);
  const fem::NodeSet& nodeSet = mesh->nodeSet ? *mesh->nodeSet : noNodes;
  const fem::NodePlaces places(nodeSet);
  std::vector<char> corner(static_cast<std::size_t>(std::max(nodeSet.no_nodes, 0)), 0);
  for (const auto& held : holders)
    for (const int id : held.first) {
      const int at = places.ofId(id);
      if (at >= 0) corner[static_cast<std::size_t>(at)] = 1;
    }
  const auto isCorner = [&](const fem::Node* node) {
    const int at = places.ofNode(node);
    return at < 0 || corner[static_cast<std::size_t>(at)] != 0;
  };
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    if (std::none_of(element.nodes.begin(), element.nodes.end(),
                     [&](const fem::Node* node) { return node != nullptr && isCorner(node); }))
      continue;
    for (int j = 0; j < element.no_faces(); ++j) {
      const std::vector<int> corners = faceCorners(element, j, isCorner);
      if (corners.empty()) continue;
      const auto held = holders.find(corners);
      if (held != holders.end()) ++held->second;
    }
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (portCorners[i].empty() || holders[portCorners[i]] < 2) continue;
    if (inside.count++ == 0) {
      inside.firstElement = faces[i].elementId;
      inside.firstFace = faces[i].localFace;
    }
  }
  return inside;
}

}  // namespace

bool buildFEMHSurfaceDataFromMesh(fem::Mesh* mesh, const config::NetworkModel& model,
                                  const std::map<std::string, int>& namedGroups,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                  int femUnknownCount, std::vector<FEMHSurfaceData>& ports, std::string& error) {
  ports.clear();
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = "FEMH requires a valid FEM mesh.";
    return false;
  }
  if (femUnknownCount < 0) {
    error = "FEMH requires a non-negative FEM unknown count.";
    return false;
  }
  const ElementMap elements = volumeElementsById(mesh);

  std::map<std::string, std::string> portOfGroup;
  std::map<config::FaceKey, std::string> portOfFace;
  for (const config::NetworkElement& element : model.elements) {
    if (element.type != config::FEMH) continue;
    const std::string& name = element.name;
    const std::string& group = element.surface;
    const auto claimed = portOfGroup.find(group);
    if (claimed != portOfGroup.end()) {
      error = "surface group '" + group + "' is assigned to multiple FEMH ports ('" + claimed->second + "' and '" +
              name + "'). Use one FEMH per boundary group.";
      return false;
    }
    portOfGroup[group] = name;
    if (!(element.value > 0.0)) {
      error = "FEMH port '" + name + "' must have h > 0.";
      return false;
    }
    if (element.node1 < 0 || element.node1 >= model.nodes.numNodes()) {
      error = "FEMH port '" + name + "' references an invalid circuit node.";
      return false;
    }

    const SharedFaces groupFaces = surfaceReferenceFaces(mesh, group, namedGroups, autoGroups);
    if (groupFaces == nullptr) {
      error = "FEMH port '" + name + "' references unknown surface group '" + group +
              "'. Use a numeric surface id, thermal_network.surface_groups, or auto_surface_groups.";
      return false;
    }
    std::vector<ResolvedFace> faces;
    std::vector<double> areas;
    for (const config::ThermalSurfaceFace& f : *groupFaces) {
      faces.push_back({f.key, f.ownerElementId, f.ownerLocalFace, {f.normalX, f.normalY, f.normalZ}});
      areas.push_back(f.area);
    }
    if (faces.empty()) {
      error = "FEMH port '" + name + "' surface group '" + group + "' has no boundary faces.";
      return false;
    }

    // A port couples the body's surface to the network: a face that two
    // volume elements share lies inside the body, where no film acts.
    const InsideFaces inside = facesInsideTheBody(mesh, elements, faces);
    if (inside.count > 0) {
      error = "FEMH port '" + name + "' surface group '" + group + "': " + std::to_string(inside.count) + " of its " +
              std::to_string(faces.size()) + " faces (the first: face " + std::to_string(inside.firstFace) +
              " of element " + std::to_string(inside.firstElement) +
              ") are shared by two volume elements, inside the body; a port takes faces of the body's surface only.";
      return false;
    }

    PortSums sums;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const ResolvedFace& face = faces[i];
      if (!face.key.ids.empty()) {
        const auto owner = portOfFace.find(face.key);
        if (owner != portOfFace.end()) {
          error = "FEMH port '" + name + "' overlaps a face already assigned to FEMH port '" + owner->second +
                  "'. Split surface groups so each boundary face is assigned to only one FEMH.";
          return false;
        }
        portOfFace[face.key] = name;
      }
      if (!addFace(name, face, areas[i], elements, femUnknownCount, sums, error)) return false;
    }
    if (!(sums.area > 0.0)) {
      error = "FEMH port '" + name + "' surface group '" + group + "' has zero boundary area.";
      return false;
    }
    if (!sums.anyNode) {
      error = "FEMH port '" + name + "' surface has no FEM temperature unknowns or fixed temperature DOFs.";
      return false;
    }
    ports.push_back(makeRecord(element, sums));
  }
  return true;
}

}  // namespace thermal_network
