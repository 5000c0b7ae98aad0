#include "assembly/VolumeLoadWeights.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeGradientLanes.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeLoadShareTable.h"
#include "core/mesh/VolumeElement.h"

namespace matrix {

namespace {

constexpr int MAX_NODES = fem::ShapeFunctions::MAX_NODES;

bool hasAllNodes(const fem::VolumeElement& element, int n) {
  if (element.no_nodes() < n) return false;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return false;
  return true;
}

// The rule the element's shares are integrated with, null when there is
// none (no volume type or no points): the cache keys its entries by it.
const math::GaussIntegrator3D* ruleOf(const fem::VolumeElement& element) {
  const fem::VolumeElementType* type = element.volumeType();
  return type != nullptr ? type->gaussIntegrator.get() : nullptr;
}

// A type's shape values and local gradients at the points of its own rule:
// every element of the type integrates at the same points, so they are
// evaluated once, not per element and point.
struct RuleTable {
  const fem::VolumeElementType* type = nullptr;
  std::vector<double> N;   // per point, no_nodes values
  fem::ShapeGradientLanes lanes;  // the local gradients, for det J

  explicit RuleTable(const fem::VolumeElementType* t)
      : type(t),
        lanes(t, t->gaussIntegrator->xi, t->gaussIntegrator->eta, t->gaussIntegrator->zeta,
               t->gaussIntegrator->no_points) {
    const math::GaussIntegrator3D& rule = *t->gaussIntegrator;
    const int n = t->no_nodes;
    N.resize(static_cast<std::size_t>(rule.no_points * n));
    for (int p = 0; p < rule.no_points; ++p)
      t->shapeFunctions(rule.xi[p], rule.eta[p], rule.zeta[p], &N[static_cast<std::size_t>(p * n)]);
  }
};

// The tables of the types met so far (a mesh has a handful).
class RuleTables {
 public:
  const RuleTable& of(const fem::VolumeElementType* type) {
    for (const std::unique_ptr<RuleTable>& t : tables)
      if (t->type == type) return *t;
    tables.push_back(std::make_unique<RuleTable>(type));
    return *tables.back();
  }

 private:
  std::vector<std::unique_ptr<RuleTable>> tables;
};

// Whether the element's shares can be integrated: a volume type with a rule,
// shape functions and local gradients, and all its nodes.
bool integrable(const fem::VolumeElement& element, int n) {
  const fem::VolumeElementType* type = element.volumeType();
  const math::GaussIntegrator3D* rule = type != nullptr ? type->gaussIntegrator.get() : nullptr;
  return rule != nullptr && rule->no_points > 0 && type->shapeFunctions != nullptr &&
         type->localGradients != nullptr && n <= MAX_NODES && hasAllNodes(element, n);
}

// The shares from sum[i] = the integral of N_i dV and the element's volume,
// both summed point by point in the rule's order; false when no positive
// finite volume came out.
bool sharesFromSums(int n, const double* sum, double volume, double* w) {
  if (!(volume > 0.0) || !std::isfinite(volume)) return false;
  for (int i = 0; i < n; ++i) w[i] = sum[i] / volume;
  return true;
}

// Integrates N_i |det J| with the type's own rule, as the element matrix
// does (the same det J, the same order of sums); false when no positive
// finite volume comes out.
bool consistentWeights(const fem::VolumeElement& element, const RuleTable& table, int n, double* w) {
  const math::GaussIntegrator3D& rule = *table.type->gaussIntegrator;
  double X[MAX_NODES][3];
  fem::ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  double sum[MAX_NODES] = {};
  double volume = 0.0;
  // Only det J enters: the weights need no gradients. It is formed four
  // points at a time; the points are added one after the other.
  constexpr int LANES = fem::ShapeGradientLanes::LANES;
  fem::ShapeGradientLanes::Values det;
  for (int q = 0; q < table.lanes.groups(); ++q) {
    table.lanes.determinants(q, X, det);
    for (int lane = 0; lane < table.lanes.pointsIn(q); ++lane) {
      const int p = LANES * q + lane;
      const double dV = std::fabs(det.lane[lane] * rule.weight[p]);
      const double* N = &table.N[static_cast<std::size_t>(p * n)];
      for (int i = 0; i < n; ++i) sum[i] += N[i] * dV;
      volume += dV;
    }
  }
  return sharesFromSums(n, sum, volume, w);
}

// The element's weights into w; returns their count (0 for a type larger
// than any in the catalogue: w has no room for it).
int elementWeights(const fem::VolumeElement& element, RuleTables& tables, double* w) {
  const fem::ElementType* type = element.elementType;
  if (type == nullptr || type->no_nodes <= 0 || type->no_nodes > MAX_NODES) return 0;
  const int n = type->no_nodes;
  if (!integrable(element, n) || !consistentWeights(element, tables.of(element.volumeType()), n, w))
    std::fill(w, w + n, 1.0 / n);
  return n;
}

}  // namespace

// The table under construction and the rule tables of the types met.
struct VolumeLoadShareCollector::State {
  RuleTables tables;
  std::shared_ptr<fem::VolumeLoadShareTable> table = std::make_shared<fem::VolumeLoadShareTable>();

  explicit State(const std::vector<fem::VolumeElement>& elements) {
    table->elements = elements.data();
    table->count = elements.size();
    table->start.reserve(elements.size() + 1);
    table->types.reserve(elements.size());
    table->rules.reserve(elements.size());
    std::size_t total = 0;
    for (const fem::VolumeElement& element : elements)
      if (element.elementType != nullptr && element.elementType->no_nodes > 0)
        total += static_cast<std::size_t>(std::min(element.elementType->no_nodes, MAX_NODES));
    table->shares.reserve(total);
    table->start.push_back(0);
  }

  void append(const fem::VolumeElement& element, const double* w, int n) {
    table->shares.insert(table->shares.end(), w, w + n);
    table->start.push_back(table->shares.size());
    table->types.push_back(element.elementType);
    table->rules.push_back(ruleOf(element));
  }
};

VolumeLoadShareCollector::VolumeLoadShareCollector(const std::vector<fem::VolumeElement>& elements)
    : state(std::make_unique<State>(elements)) {}

VolumeLoadShareCollector::~VolumeLoadShareCollector() = default;

const double* VolumeLoadShareCollector::shapeValues(const fem::VolumeElement& element) {
  const fem::ElementType* type = element.elementType;
  if (type == nullptr || type->no_nodes <= 0 || type->no_nodes > MAX_NODES || !integrable(element, type->no_nodes))
    return nullptr;
  return state->tables.of(element.volumeType()).N.data();
}

void VolumeLoadShareCollector::add(const fem::VolumeElement& element, const double* integrals, double volume) {
  const fem::ElementType* type = element.elementType;
  double w[MAX_NODES];
  int n = 0;
  if (type != nullptr && type->no_nodes > 0 && type->no_nodes <= MAX_NODES) {
    n = type->no_nodes;
    if (integrals == nullptr || !sharesFromSums(n, integrals, volume, w)) std::fill(w, w + n, 1.0 / n);
  }
  state->append(element, w, n);
}

void VolumeLoadShareCollector::keepWith(fem::Mesh& mesh) {
  const fem::VolumeLoadShareTable& table = *state->table;
  // Only a table of every element of the mesh's own array is the mesh's.
  if (!mesh.elementSet || mesh.elementSet->volumeElements.data() != table.elements ||
      mesh.elementSet->volumeElements.size() != table.count || table.types.size() != table.count)
    return;
  std::shared_ptr<fem::VolumeLoadShareTable> made = state->table;
  mesh.derivedData<fem::VolumeLoadShareTable>([&made] { return made; });
}

namespace {

std::shared_ptr<fem::VolumeLoadShareTable> integrateMesh(const std::vector<fem::VolumeElement>& elements) {
  VolumeLoadShareCollector::State state(elements);
  double w[MAX_NODES];
  for (const fem::VolumeElement& element : elements) state.append(element, w, elementWeights(element, state.tables, w));
  return state.table;
}

}  // namespace

std::vector<double> volumeLoadWeights(const fem::VolumeElement& element) {
  RuleTables tables;
  double w[MAX_NODES];
  const fem::ElementType* type = element.elementType;
  // A type beyond the supported node count still gets its equal shares.
  if (type != nullptr && type->no_nodes > MAX_NODES)
    return std::vector<double>(static_cast<std::size_t>(type->no_nodes), 1.0 / type->no_nodes);
  const int n = elementWeights(element, tables, w);
  return std::vector<double>(w, w + n);
}

int volumeLoadWeights(fem::Mesh* mesh, const fem::VolumeElement& element, double* w) {
  return MeshVolumeLoadWeights(mesh)(element, w);
}

MeshVolumeLoadWeights::MeshVolumeLoadWeights(fem::Mesh* mesh) : mesh(mesh) {}

MeshVolumeLoadWeights::~MeshVolumeLoadWeights() = default;

int MeshVolumeLoadWeights::operator()(const fem::VolumeElement& element, double* w) {
  if (table == nullptr && mesh != nullptr && mesh->elementSet) {
    const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
    table = mesh->derivedData<fem::VolumeLoadShareTable>([&elements] { return integrateMesh(elements); });
  }
  if (table != nullptr) {
    const long e = table->find(element, ruleOf(element));
    if (e >= 0) {
      const double* begin = table->shares.data() + table->start[static_cast<std::size_t>(e)];
      const double* end = table->shares.data() + table->start[static_cast<std::size_t>(e) + 1];
      std::copy(begin, end, w);
      return static_cast<int>(end - begin);
    }
  }
  RuleTables tables;
  return elementWeights(element, tables, w);
}

}  // namespace matrix
