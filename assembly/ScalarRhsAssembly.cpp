// The right-hand side of electrostatic and thermal runs: the couplings of
// free unknowns with given values moved over from the element matrices and
// the convection faces, and the loads of every source kind and of the
// per-element volume heat density.
#include "assembly/ElementMatrixRecords.h"
#include "assembly/GivenValueElimination.h"
#include "assembly/MatrixProfile.h"
#include "assembly/NodalLoads.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"

namespace matrix {

namespace {

const fem::Variable* firstOfType(const fem::Node* node, fem::Variable::VARIABLE_TYPE type) {
  if (node == nullptr || !node->potential) return nullptr;
  return node->potential->findVariable(type);
}

class RhsBuilder {
 public:
  RhsBuilder(std::vector<double>& rhs, fem::Mesh* mesh) : b(rhs), mesh(mesh) {}

  // A node receives a share through its scalar unknown, scaled by its value.
  void share(const fem::Node* node, double amount) {
    const fem::Variable* unknown = firstOfType(node, fem::Variable::SCALAR_UNKNOWN);
    if (unknown == nullptr) return;
    const int k = unknown->number();
    if (k < 1 || k > static_cast<int>(b.size())) return;
    b[k - 1] += amount * unknown->value;
  }

  void eliminateGivenValues(ElementMatrixRecords& records);
  // The face couplings of free nodes with given temperatures, moved over like
  // the element couplings: b_i -= h M_ij T_j.
  void eliminateFilmCouplings(double h, fem::Node* const* nodes, int n, const double* M) {
    for (int j = 0; j < n; ++j) {
      const fem::Variable* given = firstOfType(nodes[j], fem::Variable::SCALAR_GIVEN);
      if (given == nullptr) continue;
      for (int i = 0; i < n; ++i) share(nodes[i], -h * M[i * n + j] * given->value);
    }
  }

 private:
  std::vector<double>& b;
  fem::Mesh* mesh;
};

void RhsBuilder::eliminateGivenValues(ElementMatrixRecords& records) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  while (records.next()) {
    const fem::VolumeElement* element = recordElement(elements, records.elementNumber);
    if (element == nullptr) continue;
    const int n = element->elementType->no_nodes;
    if (records.count < n * (n + 1) / 2) continue;
    matrix::eliminateGivenValues(*element, records.values(), b);
  }
}

}  // namespace

std::optional<std::vector<double>> MatrixProfile::assembleRhsVector() {
  std::vector<double> rhs;
  fem::Mesh* mesh = conditions.mesh;
  RhsBuilder builder(rhs, mesh);
  if (givenValueShares && givenValueShares->size() == static_cast<std::size_t>(n)) {
    // The matrix assembly moved the given values over as it read the records.
    rhs = std::move(*givenValueShares);
  } else {
    rhs.assign(n, 0.0);
    ElementMatrixRecords records(ELEMENT_H_MATRICES_FILE, MAX_ELEMENT_MATRIX_VALUES);
    requireReadable(records);
    builder.eliminateGivenValues(records);
    requireReadable(records);
  }
  givenValueShares.reset();
  NodalLoads loads(
      mesh, [&](const fem::Node* node, double amount) { builder.share(node, amount); },
      [&](double h, fem::Node* const* nodes, int count, const double* M) {
        builder.eliminateFilmCouplings(h, nodes, count, M);
      },
      true);
  if (const fem::PotentialSourceSet* sources = conditions.potential_source_set.get()) {
    for (const auto& source : sources->sources)
      if (source) loads.addSource(*source);
  }
  // The total density (imported QVOL plus the input's volume heat sources)
  // is applied whenever it holds anything: with QVOL switched off the
  // importer leaves no imported density in it.
  loads.addVolumeHeatDensity(conditions.bdf_import_input.element_qvol);
  return rhs;
}

}  // namespace matrix
