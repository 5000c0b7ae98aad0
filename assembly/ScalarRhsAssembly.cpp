// The right-hand side of electrostatic and thermal runs: the couplings of
// free unknowns with given values moved over from the element matrices and
// the convection faces, and the loads of every source kind and of the
// per-element volume heat density.
#include <algorithm>
#include <cmath>

#include "assembly/ElementMatrixRecords.h"
#include "assembly/MatrixProfile.h"
#include "assembly/SourceFaces.h"
#include "assembly/VolumeElementMatrix.h"
#include "assembly/VolumeLoadWeights.h"
#include "core/Conditions.h"
#include "core/Logs.h"
#include "core/MaterialProperty.h"
#include "core/Mesh.h"
#include "core/Node.h"
#include "core/SurfaceElementType.h"

namespace matrix {

namespace {

const fem::Variable* firstOfType(const fem::Node* node, fem::Variable::VARIABLE_TYPE type) {
  if (node == nullptr || !node->potential) return nullptr;
  return node->potential->findVariable(type);
}

class RhsBuilder {
 public:
  RhsBuilder(std::vector<double>& rhs, fem::Mesh* mesh) : b(rhs), mesh(mesh), faces(mesh) {}

  // A node receives a share through its scalar unknown, scaled by its value.
  void share(const fem::Node* node, double amount) {
    const fem::Variable* unknown = firstOfType(node, fem::Variable::SCALAR_UNKNOWN);
    if (unknown == nullptr) return;
    const int k = unknown->number();
    if (k < 1 || k > static_cast<int>(b.size())) return;
    b[k - 1] += amount * unknown->value;
  }

  void eliminateGivenValues(ElementMatrixRecords& records);
  void addSource(const fem::PotentialSource& source);
  void addVolumeHeatDensity(const std::map<int, double>& density);

 private:
  void addSurfaceTotal(const fem::PotentialSource& source);
  void addVolumeSource(const fem::PotentialSource& source);
  void addHeatFlux(const fem::PotentialSource& source);
  void addFilmCoefficient(const fem::PotentialSource& source);
  // An element's total volume load Q over its nodes, by its load weights.
  void shareVolumeLoad(const fem::VolumeElement& element, double Q) {
    const std::vector<double> w = volumeLoadWeights(element);
    const int n = std::min(static_cast<int>(w.size()), element.no_nodes());
    for (int i = 0; i < n; ++i) share(element.nodes[i], Q * w[static_cast<std::size_t>(i)]);
  }

  std::vector<double>& b;
  fem::Mesh* mesh;
  SourceFaces faces;
};

void RhsBuilder::eliminateGivenValues(ElementMatrixRecords& records) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  const int size = static_cast<int>(b.size());
  while (records.next()) {
    const fem::VolumeElement* element = recordElement(elements, records.elementNumber);
    if (element == nullptr) continue;
    int n = element->elementType->no_nodes;
    if (records.count < n * (n + 1) / 2) continue;
    if (element->no_nodes() < n) n = element->no_nodes();
    const double* K = records.values();
    for (int a = 0; a < n; ++a) {
      const fem::Node* nodeA = element->nodes[a];
      if (nodeA == nullptr || !nodeA->potential) continue;
      const auto& rowVariables = nodeA->potential->variables;
      for (int bIndex = 0; bIndex <= a; ++bIndex) {
        const fem::Node* nodeB = element->nodes[bIndex];
        if (nodeB == nullptr || !nodeB->potential) continue;
        const auto& colVariables = nodeB->potential->variables;
        const double k = K[a * (a + 1) / 2 + bIndex];
        for (size_t l = 0; l < rowVariables.size(); ++l) {
          const fem::Variable& P = rowVariables[l];
          const size_t last = bIndex == a ? l + 1 : colVariables.size();
          for (size_t m = 0; m < last; ++m) {
            const fem::Variable& R = colVariables[m];
            const fem::Variable* unknown = nullptr;
            if (P.type == fem::Variable::SCALAR_GIVEN && R.type == fem::Variable::SCALAR_UNKNOWN)
              unknown = &R;
            else if (P.type == fem::Variable::SCALAR_UNKNOWN && R.type == fem::Variable::SCALAR_GIVEN)
              unknown = &P;
            if (unknown == nullptr) continue;
            const int row = unknown->number();
            if (row < 1 || row > size) continue;
            b[row - 1] -= P.value * k * R.value;
          }
        }
      }
    }
  }
}

void RhsBuilder::addSource(const fem::PotentialSource& source) {
  switch (source.sourceType) {
    case fem::PotentialSource::CHARGE_GIVEN_SURFACE: addSurfaceTotal(source); break;
    case fem::PotentialSource::VOLUME_SOURCE: addVolumeSource(source); break;
    case fem::PotentialSource::HEAT_FLUX: addHeatFlux(source); break;
    case fem::PotentialSource::CONVECTION: addFilmCoefficient(source); break;
    default: break;  // given values enter through the elimination
  }
}

// The area of a face's corner polygon, fanned from its first node.
double cornerPolygonArea(const fem::SurfaceElement& element) {
  const fem::SurfaceElementType* type = element.surfaceType();
  int corners = type != nullptr ? type->no_vertices : 0;
  if (corners < 1) corners = element.elementType->no_nodes;
  if (corners > element.no_nodes()) corners = element.no_nodes();
  if (corners <= 2 || element.nodes[0] == nullptr) return 0.0;
  const fem::Node* origin = element.nodes[0];
  double area = 0.0;
  for (int i = 1; i <= corners - 2; ++i) {
    const fem::Node* p = element.nodes[i];
    const fem::Node* q = element.nodes[i + 1];
    if (p == nullptr || q == nullptr) continue;
    const double u[3] = {p->x - origin->x, p->y - origin->y, p->z - origin->z};
    const double v[3] = {q->x - origin->x, q->y - origin->y, q->z - origin->z};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return area;
}

void RhsBuilder::addSurfaceTotal(const fem::PotentialSource& source) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements == nullptr) return;
  double w[MAX_FACE_NODES];
  for (const fem::SurfaceElement& element : elements->surfaceElements) {
    const fem::ElementType* type = element.elementType;
    if (elementPropertyId(element) != source.propertyNumber || type == nullptr || type->no_nodes <= 0)
      continue;
    const int n = type->no_nodes;
    fem::Node* nodes[MAX_FACE_NODES] = {};
    for (int i = 0; i < n && i < MAX_FACE_NODES && i < element.no_nodes(); ++i) nodes[i] = element.nodes[i];
    double area = n <= MAX_FACE_NODES ? integrateFaceShapes(type, nodes, n, nullptr, w) : 0.0;
    if (!(area > 0.0)) area = cornerPolygonArea(element);
    const double Q = area * source.value;
    for (int i = 0; i < n && i < element.no_nodes(); ++i) share(element.nodes[i], Q / n);
  }
}

void RhsBuilder::addVolumeSource(const fem::PotentialSource& source) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements == nullptr || source.materialProperty == nullptr) return;
  for (const fem::VolumeElement& element : elements->volumeElements) {
    if (element.materialProperty != source.materialProperty) continue;
    shareVolumeLoad(element, element.volume * source.value);
  }
}

void RhsBuilder::addHeatFlux(const fem::PotentialSource& source) {
  const double q = source.value;
  double total = 0.0;
  double w[MAX_FACE_NODES];
  const int matched = faces.visit(source.propertyNumber, [&](const fem::ElementType* type,
                                                             fem::Node* const* nodes, int n,
                                                             const double* reference) {
    integrateFaceShapes(type, nodes, n, reference, w);
    for (int i = 0; i < n; ++i) {
      share(nodes[i], w[i] * q);
      total += w[i] * q;
    }
  });
  utility::Checker::printCheck("THFLUX SMAT=%d: matched boundary faces=%d, flux=% .6e, total_heat=% .6e\n",
                               source.propertyNumber, matched, q, total);
}

// The ambient part h T w_i, and the face couplings of free nodes with given
// temperatures moved over like the element couplings: b_i -= h M_ij T_j.
void RhsBuilder::addFilmCoefficient(const fem::PotentialSource& source) {
  const double h = source.value;
  const double ambient = source.secondValue;
  double total = 0.0;
  double w[MAX_FACE_NODES];
  double M[MAX_FACE_NODES * MAX_FACE_NODES];
  const int matched = faces.visit(source.propertyNumber, [&](const fem::ElementType* type,
                                                             fem::Node* const* nodes, int n,
                                                             const double* reference) {
    integrateFaceShapes(type, nodes, n, reference, w);
    for (int i = 0; i < n; ++i) {
      share(nodes[i], w[i] * h * ambient);
      total += w[i] * h * ambient;
    }
    if (h == 0.0) return;
    integrateFaceMatrix(type, nodes, n, reference, M);
    for (int j = 0; j < n; ++j) {
      const fem::Variable* given = firstOfType(nodes[j], fem::Variable::SCALAR_GIVEN);
      if (given == nullptr) continue;
      for (int i = 0; i < n; ++i) share(nodes[i], -h * M[i * n + j] * given->value);
    }
  });
  utility::Checker::printCheck(
      "TCONV SMAT=%d: matched boundary faces=%d, h=% .6e, t_inf=% .6e, rhs_total=% .6e\n",
      source.propertyNumber, matched, h, ambient, total);
}

void RhsBuilder::addVolumeHeatDensity(const std::map<int, double>& density) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (density.empty() || elements == nullptr || elements->volumeElements.empty()) return;
  for (const fem::VolumeElement& element : elements->volumeElements) {
    const auto entry = density.find(element.id);
    if (entry == density.end()) continue;
    shareVolumeLoad(element, element.volume * entry->second);
  }
}

}  // namespace

std::optional<std::vector<double>> MatrixProfile::assembleRhsVector() {
  std::vector<double> rhs(n, 0.0);
  ElementMatrixRecords records(ELEMENT_H_MATRICES_FILE, MAX_ELEMENT_MATRIX_VALUES);
  requireReadable(records);
  fem::Mesh* mesh = conditions.mesh;
  RhsBuilder builder(rhs, mesh);
  builder.eliminateGivenValues(records);
  requireReadable(records);
  if (const fem::PotentialSourceSet* sources = conditions.potential_source_set.get()) {
    for (const auto& source : sources->sources)
      if (source) builder.addSource(*source);
  }
  // The total density (imported QVOL plus the input's volume heat sources)
  // is applied whenever it holds anything: with QVOL switched off the
  // importer leaves no imported density in it.
  builder.addVolumeHeatDensity(conditions.bdf_import_input.element_qvol);
  return rhs;
}

}  // namespace matrix
