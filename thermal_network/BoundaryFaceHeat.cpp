#include "thermal_network/BoundaryFaceHeat.h"

#include <algorithm>
#include <cmath>

#include "assembly/NodalLoads.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/config/PotentialSource.h"
#include "core/elements/ShapeFunctions.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodePlaces.h"
#include "thermal_network/ElementMatrixProduct.h"
#include "thermal_network/ElementScalarGradient.h"

namespace thermal_network {
namespace boundary_result_detail {

namespace {

// A node whose temperature is given, not solved for.
bool isFixed(const fem::Node* node) {
  return node != nullptr && node->potential &&
         node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr &&
         node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN) == nullptr;
}

// isFixed, asked once for each node of the node array: the walks below meet
// every node of every element many times. A node from elsewhere is asked
// when it is met.
class FixedNodes {
 public:
  explicit FixedNodes(const fem::Mesh* mesh) {
    if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes || mesh->nodeSet->no_nodes <= 0) return;
    base = mesh->nodeSet->nodes.get();
    count = mesh->nodeSet->no_nodes;
    flags.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) flags[static_cast<std::size_t>(i)] = isFixed(base + i) ? 1 : 0;
  }
  bool operator()(const fem::Node* node) const {
    const int at = fem::NodePlaces::ofNodeIn(base, count, node);
    return at >= 0 ? flags[static_cast<std::size_t>(at)] != 0 : isFixed(node);
  }

 private:
  const fem::Node* base = nullptr;
  int count = 0;
  std::vector<char> flags;
};

// A fixed node on a face, in face order among those of the same node.
struct Incidence {
  int node;         // the node's id
  std::size_t face;
  double weight;  // integral of N_k dA over the face
  double area;    // the face's area, should the weights cancel
};

std::map<int, double> fixedNodeOutflow(fem::Mesh* mesh, const std::vector<double>& solution,
                                       const fem::PotentialSourceSet* sources, const FixedNodes& fixed) {
  std::map<int, double> out;
  if (mesh == nullptr || !mesh->elementSet) return out;

  // Only the elements with a fixed node add to a fixed node's row; most
  // have none and are passed over by both walks below.
  const auto isFixedNode = [&fixed](const fem::Node* node) { return fixed(node); };
  std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  std::vector<std::size_t> touching;
  for (std::size_t e = 0; e < elements.size(); ++e)
    if (std::any_of(elements[e].nodes.begin(), elements[e].nodes.end(), isFixedNode)) touching.push_back(e);

  // f_i: the fixed node's own shares of every load, as the right-hand side
  // walks them; and the film terms of its row, h sum_j M_ij T_j.
  matrix::NodalLoads loads(
      mesh,
      [&](const fem::Node* node, double amount) {
        if (fixed(node)) out[node->id] += amount;
      },
      [&](double h, fem::Node* const* nodes, int n, const double* M) {
        for (int i = 0; i < n; ++i) {
          if (!fixed(nodes[i])) continue;
          double row = 0.0;
          for (int j = 0; j < n; ++j) row += M[i * n + j] * thermal_network::nodeScalarValue(nodes[j], solution);
          out[nodes[i]->id] -= h * row;
        }
      });
  loads.walkOnly(&touching);
  loads.facesTouching(isFixedNode);
  if (sources != nullptr)
    for (const auto& source : sources->sources)
      if (source) loads.addSource(*source);
  loads.addVolumeHeatDensity(conditions.bdf_import_input.element_qvol);

  // The element conduction of its row, sum_j K_ij T_j.
  double values[fem::ShapeFunctions::MAX_NODES];
  double Kv[fem::ShapeFunctions::MAX_NODES];
  matrix::VolumeElementMatrix builder;
  for (const std::size_t e : touching) {
    fem::VolumeElement& element = elements[e];
    if (!thermal_network::evaluableVolumeElement(&element)) continue;
    const int n = element.elementType->no_nodes;
    bool touchesFixed = false;
    for (int l = 0; l < n && !touchesFixed; ++l) touchesFixed = fixed(element.nodes[l]);
    if (!touchesFixed) continue;
    for (int l = 0; l < n; ++l) values[l] = thermal_network::nodeScalarValue(element.nodes[l], solution);
    if (!thermal_network::multiplyElementMatrix(builder, element, values, Kv)) continue;
    for (int l = 0; l < n; ++l)
      if (fixed(element.nodes[l])) out[element.nodes[l]->id] -= Kv[l];
  }
  return out;
}

}  // namespace

std::map<int, double> fixedNodeOutflow(fem::Mesh* mesh, const std::vector<double>& solution,
                                       const fem::PotentialSourceSet* sources) {
  if (mesh == nullptr || !mesh->elementSet) return {};
  return fixedNodeOutflow(mesh, solution, sources, FixedNodes(mesh));
}

BoundaryFaceHeat computeBoundaryFaceHeat(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces,
                                         const std::vector<double>& solution,
                                         const fem::PotentialSourceSet* sources,
                                         const PortBoundaryHeat& ports) {
  BoundaryFaceHeat result;
  result.fixedHeat.assign(faces.size(), 0.0);
  result.conditionHeat.assign(faces.size(), 0.0);
  result.filmHeat.assign(faces.size(), 0.0);
  result.fluxHeat.assign(faces.size(), 0.0);
  result.portHeat.assign(faces.size(), 0.0);
  result.parentElementIds.reserve(faces.size());
  for (const fem::BoundaryFace& face : faces) result.parentElementIds.push_back(face.parent_element_id);
  result.parents = parentElementsOf(mesh, faces);
  result.weighted.assign(faces.size(), 0);
  result.temperatureIntegral.assign(faces.size(), 0.0);
  std::map<int, double>& outflow = result.fixedNodeHeat;
  const FixedNodes fixed(mesh);
  outflow = fixedNodeOutflow(mesh, solution, sources, fixed);
  for (const auto& [id, heat] : ports.drawAtFixedNodes) outflow[id] -= heat;

  bool givenSurfaces = false;
  if (sources != nullptr)
    for (const auto& source : sources->sources)
      if (source && source->sourceType == fem::PotentialSource::POTENTIAL_GIVEN_SURFACE) {
        givenSurfaces = true;
        result.fixedGroups.insert(source->propertyNumber);
      }

  // One pass over the faces: the integral of T dA for the film rows, and
  // where the fixed nodes lie.
  std::vector<double>& temperatureIntegral = result.temperatureIntegral;
  std::vector<Incidence> incident;
  fem::Node* nodes[9];
  double weights[9];
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const int m = boundaryFaceWeights(faces[f], result.parents[f], nodes, weights);
    result.weighted[f] = m >= 0 ? 1 : 0;
    bool allFixed = m > 0;
    for (int k = 0; k < m; ++k) {
      if (nodes[k] == nullptr) continue;
      temperatureIntegral[f] += weights[k] * thermal_network::nodeScalarValue(nodes[k], solution);
      const bool onFixed = fixed(nodes[k]);
      allFixed = allFixed && onFixed;
      if (onFixed) incident.push_back({nodes[k]->id, f, weights[k], faces[f].area});
    }
    if (!givenSurfaces && allFixed) result.fixedGroups.insert(faces[f].boundary_group_id);
  }
  // By node, each node's faces in face order.
  std::stable_sort(incident.begin(), incident.end(),
                   [](const Incidence& a, const Incidence& b) { return a.node < b.node; });

  // Each fixed node's heat over the fixed-temperature faces around it; a node
  // on none of them gives it to whatever boundary faces it lies on.
  std::set<int> fallbackGroups;
  std::vector<Incidence> chosen;
  for (const auto& [id, heat] : outflow) {
    const auto first = std::lower_bound(incident.begin(), incident.end(), id,
                                        [](const Incidence& i, int node) { return i.node < node; });
    auto last = first;
    while (last != incident.end() && last->node == id) ++last;
    chosen.clear();
    for (auto i = first; i != last; ++i)
      if (result.fixedGroups.count(faces[i->face].boundary_group_id) != 0) chosen.push_back(*i);
    if (chosen.empty() && first != last) {
      chosen.assign(first, last);
      for (const Incidence& i : chosen) fallbackGroups.insert(faces[i.face].boundary_group_id);
    }
    if (chosen.empty()) {
      result.offBoundaryFixedHeat += heat;
      continue;
    }
    double weightSum = 0.0, weightAbs = 0.0, areaSum = 0.0;
    for (const Incidence& i : chosen) {
      weightSum += i.weight;
      weightAbs += std::fabs(i.weight);
      areaSum += i.area;
    }
    // Corner weights of quadratic triangles are zero: share by area there.
    const bool byWeight = weightAbs > 0.0 && std::fabs(weightSum) > 1e-9 * weightAbs;
    for (const Incidence& i : chosen) {
      const double share = byWeight ? i.weight / weightSum
                           : areaSum > 0.0 ? i.area / areaSum
                                           : 1.0 / static_cast<double>(chosen.size());
      result.fixedHeat[i.face] += heat * share;
    }
  }
  result.fixedGroups.insert(fallbackGroups.begin(), fallbackGroups.end());
  if (result.offBoundaryFixedHeat != 0.0) result.fixedGroups.insert(0);

  if (!ports.faceFilms.empty())
    for (std::size_t f = 0; f < faces.size(); ++f) {
      const auto port = ports.faceFilms.find({faces[f].parent_element_id, faces[f].local_face_id});
      if (port == ports.faceFilms.end()) continue;
      const auto [h, circuit] = port->second;
      result.portHeat[f] += h * (temperatureIntegral[f] - faces[f].area * circuit);
      result.conditionHeat[f] += result.portHeat[f];
    }
  if (sources != nullptr)
    for (const auto& source : sources->sources) {
      if (!source) continue;
      const bool film = source->sourceType == fem::PotentialSource::CONVECTION;
      const bool flux = source->sourceType == fem::PotentialSource::HEAT_FLUX;
      if (!film && !flux) continue;
      for (std::size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].boundary_group_id != source->propertyNumber) continue;
        const double heat = film ? source->value * (temperatureIntegral[f] - faces[f].area * source->secondValue)
                                 : -source->value * faces[f].area;
        (film ? result.filmHeat : result.fluxHeat)[f] += heat;
        result.conditionHeat[f] += heat;
      }
    }
  return result;
}

BoundaryFaceHeat computeMeshBoundaryFaceHeat(fem::Mesh* mesh, const std::vector<double>& solution,
                                             const fem::PotentialSourceSet* sources,
                                             const PortBoundaryHeat& ports) {
  if (mesh == nullptr || !mesh->elementSet) return BoundaryFaceHeat();
  const auto held = fem::boundaryFacesOf(mesh);
  return computeBoundaryFaceHeat(mesh, *held, solution, sources, ports);
}

}  // namespace boundary_result_detail
}  // namespace thermal_network
