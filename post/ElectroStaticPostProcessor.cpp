/*
 * Turns a solved scalar field into rows per element, per node and per source. One pass resolves
 * the node values, takes each usable element's field as minus its mean gradient and adds that
 * field to running sums at its nodes; a second pass divides the sums into node averages. The
 * source totals come from the run's global conditions, not from the solution. elementGradient
 * later hands the stored gradients back, so it depends on a previous compute and on the mesh's
 * element array staying where it was.
 */
#include "post/ElectroStaticPostProcessor.h"

#include <cmath>
#include <functional>

#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/config/PotentialSource.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodePlaces.h"
#include "thermal_network/ElementMatrixProduct.h"
#include "thermal_network/ElementScalarGradient.h"

namespace post {

double ElectroStaticPostProcessor::resolveNodePotential(const fem::Node* node,
                                                        const std::vector<double>& solution) {
  return thermal_network::nodeScalarValue(node, solution);
}

double ElectroStaticPostProcessor::sumSourceValues(const fem::PotentialSource* source) {
  if (source == nullptr) return 0.0;
  // A non-empty list wins over the single value: entries 2 and 3 beside a value of 10 give 5.
  if (source->values.empty()) return source->value;
  double sum = 0.0;
  for (double v : source->values) sum += v;
  return sum;
}

bool ElectroStaticPostProcessor::compute(fem::Mesh* mesh, const std::vector<double>& solution) {
  // Cleared before the mesh is checked, so a refused mesh leaves no rows or array pointer from an
  // earlier run.
  elementResults_.clear();
  nodeResults_.clear();
  rowElements_ = nullptr;
  if (mesh == nullptr || !mesh->nodeSet || !mesh->elementSet || !mesh->nodeSet->nodes ||
      mesh->nodeSet->no_nodes < 1)
    return false;
  const fem::NodeSet& nodeSet = *mesh->nodeSet;
  const int nodeCount = nodeSet.no_nodes;

  // An element's node is found by its own place in the array when the ids
  // ascend (a prepared mesh), otherwise (or for a node kept elsewhere) by id.
  const fem::Node* const nodes = nodeSet.nodes.get();
  const fem::NodePlaces places(nodeSet);
  // A negative position means the node has no slot in the arrays below; it can still give the
  // element its value but receives no field average.
  const auto positionOf = [&](const fem::Node* node) -> int {
    const int own = places.ascending() ? places.ofNode(node) : -1;
    return own >= 0 ? own : places.ofId(node->id);
  };

  std::vector<double> nodeValue(static_cast<std::size_t>(nodeCount), 0.0);
  // Three neighbouring slots per node for x, y and z: position 4 owns slots 12, 13 and 14.
  std::vector<double> sums(3 * static_cast<std::size_t>(nodeCount), 0.0);
  std::vector<int> counts(static_cast<std::size_t>(nodeCount), 0);
  for (int i = 0; i < nodeCount; ++i) nodeValue[i] = resolveNodePotential(&nodeSet.nodes[i], solution);

  std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  elementResults_.reserve(elements.size());
  double values[fem::ShapeFunctions::MAX_NODES];
  double Kv[fem::ShapeFunctions::MAX_NODES];
  int at[fem::ShapeFunctions::MAX_NODES];
  thermal_network::MeanScalarGradients gradientOf;  // the rule's lanes taken once for the pass
  matrix::VolumeElementMatrix builder;  // for the energy of every element
  for (fem::VolumeElement& element : elements) {
    // A skipped element gets no row, which shifts the rows after it away from their elements'
    // indices; the size test after the loop detects this.
    if (!thermal_network::evaluableVolumeElement(&element)) continue;
    const int n = element.elementType->no_nodes;
    for (int l = 0; l < n; ++l) {
      const fem::Node* node = element.nodes[l];
      at[l] = positionOf(node);
      // The node's own value, resolved above for the nodes of the array.
      values[l] = at[l] >= 0 && &nodes[at[l]] == node ? nodeValue[static_cast<std::size_t>(at[l])]
                                                     : resolveNodePotential(node, solution);
    }
    double gradient[3];
    ElementFieldResult row;
    row.gradientRule = gradientOf(element, values, gradient);
    row.elementId = element.id;
    row.fieldX = -gradient[0];
    row.fieldY = -gradient[1];
    row.fieldZ = -gradient[2];
    row.fieldAbs = std::sqrt(row.fieldX * row.fieldX + row.fieldY * row.fieldY + row.fieldZ * row.fieldZ);
    const fem::MaterialProperty* material = element.materialProperty;
    // Without a material or its coefficient this stays 0, and the fallback form below then gives
    // zero energy density.
    const double epsilon =
        material != nullptr && material->hCoefficient ? material->hCoefficient->coefficient() : 0.0;
    // The element's share of the stored energy 1/2 V^T K V of the solved
    // system, 1/2 v^T K_e v, over its volume: the energy densities times the
    // volumes then sum to that energy exactly, which 1/2 eps |E_mean|^2 does
    // only where the field is constant over each element. Thermal runs keep
    // the cheaper mean form: no balance rests on it there.
    if (conditions.ANALYSIS_TYPE != 1 && material != nullptr && material->hCoefficient &&
        element.volume > 0.0 && thermal_network::multiplyElementMatrix(builder, element, values, Kv)) {
      // Kv now holds K_e v, so the energy is half its dot product with the values. Values (1, 0)
      // with products (2, -2) give an energy of 1, and in a volume of 4 a density of 0.25.
      double energy = 0.0;
      for (int l = 0; l < n; ++l) energy += 0.5 * values[l] * Kv[l];
      row.energyDensity = energy / element.volume;
    } else {
      row.energyDensity = 0.5 * epsilon * row.fieldAbs * row.fieldAbs;
    }
    elementResults_.push_back(row);

    // Each element counts once at each of its nodes, whatever its volume: x fields of 2 and 4
    // average to 3.
    for (int l = 0; l < n; ++l) {
      if (at[l] < 0) continue;
      const std::size_t p = static_cast<std::size_t>(at[l]);
      sums[3 * p] += row.fieldX;
      sums[3 * p + 1] += row.fieldY;
      sums[3 * p + 2] += row.fieldZ;
      ++counts[p];
    }
  }

  // Equal sizes prove that no element was skipped, so row i belongs to element i. elementGradient
  // relies on that; otherwise the pointer stays null and it answers false.
  if (!elements.empty() && elementResults_.size() == elements.size()) rowElements_ = elements.data();

  nodeResults_.reserve(static_cast<std::size_t>(nodeCount));
  for (int i = 0; i < nodeCount; ++i) {
    NodeFieldResult row;
    row.nodeId = nodeSet.nodes[i].id;
    row.potential = nodeValue[i];
    const std::size_t p = static_cast<std::size_t>(i);
    // A node that no evaluated element touches keeps a zero field but still reports its potential,
    // and the test avoids a division by zero.
    if (counts[p] >= 1) {
      row.fieldX = sums[3 * p] / counts[p];
      row.fieldY = sums[3 * p + 1] / counts[p];
      row.fieldZ = sums[3 * p + 2] / counts[p];
    }
    // The length of the averaged vector, not the average of the lengths: fields (1, 0, 0) and (-1,
    // 0, 0) meeting at a node give 0.
    row.fieldAbs = std::sqrt(row.fieldX * row.fieldX + row.fieldY * row.fieldY + row.fieldZ * row.fieldZ);
    nodeResults_.push_back(row);
  }

  calculateSourceTotals(conditions.potential_source_set.get());
  return true;
}

bool ElectroStaticPostProcessor::elementGradient(const fem::VolumeElement& element, double gradient[3],
                                                 thermal_network::GradientRule& rule) const {
  if (rowElements_ == nullptr) return false;
  // std::less orders pointers from different arrays consistently, which the built-in comparison
  // does not promise. The range must be checked first, since the subtraction below is defined only
  // inside the array.
  const std::less<const fem::VolumeElement*> before;
  const fem::VolumeElement* end = rowElements_ + elementResults_.size();
  if (before(&element, rowElements_) || !before(&element, end)) return false;
  const ElementFieldResult& row = elementResults_[static_cast<std::size_t>(&element - rowElements_)];
  // Refuses a row when the element now in that place carries another id than at compute time.
  if (row.elementId != element.id) return false;
  gradient[0] = -row.fieldX;
  gradient[1] = -row.fieldY;
  gradient[2] = -row.fieldZ;
  rule = row.gradientRule;
  return true;
}

void ElectroStaticPostProcessor::calculateSourceTotals(const fem::PotentialSourceSet* set) {
  sourceTotals_.clear();
  if (set == nullptr || set->no_sources() < 1) return;
  for (const auto& source : set->sources) {
    if (!source) continue;
    const double v = sumSourceValues(source.get());
    SourceTotal total;
    total.sourceId = source->id;
    // Prescribed potentials and applied charges or sources go to separate columns; a source of
    // another type still gets a row, with both totals 0.
    switch (source->sourceType) {
      case fem::PotentialSource::POTENTIAL_GIVEN_SURFACE:
      case fem::PotentialSource::NODAL_POTENTIAL:
        total.givenValue = v;
        break;
      case fem::PotentialSource::CHARGE_GIVEN_SURFACE:
      case fem::PotentialSource::VOLUME_SOURCE:
        total.sourceValue = v;
        break;
      default:
        break;
    }
    sourceTotals_.push_back(total);
  }
}

}  // namespace post
