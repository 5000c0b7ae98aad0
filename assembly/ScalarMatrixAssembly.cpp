// The conduction (permittivity) matrix of electrostatic and thermal runs:
// the element matrices of the scratch file scattered onto the numbered
// unknowns, plus the film-coefficient terms of the convection sources.
// Couplings with given values are left to the right-hand side.
#include <cmath>

#include "assembly/ElementMatrixRecords.h"
#include "assembly/GivenValueElimination.h"
#include "assembly/MatrixProfile.h"
#include "assembly/SourceFaces.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"

namespace matrix {

namespace {

const fem::Variable* scalarUnknown(const fem::Node* node) {
  if (node == nullptr || !node->potential) return nullptr;
  return node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN);
}

// Adds h M[i][j] to the lower triangle of the pairs of the face's free nodes.
// The variables' scales do not enter. A face that lists a node twice (the
// collapsed side of a wedge written as a hexahedron) or two nodes sharing
// one unknown enters whole: the pair's entry stands for both of its mirror
// entries on the one diagonal.
void addThermalNNdaToMatrix(fem::Node* const* nodes, int n, const double* M, double h,
                            std::vector<double>& values, const MatrixProfile& profile) {
  for (int i = 0; i < n; ++i) {
    const fem::Variable* row = scalarUnknown(nodes[i]);
    if (row == nullptr) continue;
    for (int j = 0; j <= i; ++j) {
      const fem::Variable* col = scalarUnknown(nodes[j]);
      if (col == nullptr) continue;
      profile.addElementEntry(values, row->number(), col->number(), j != i, M[i * n + j] * h);
    }
  }
}

// The element's couplings of two unknowns into the matrix, and those of an
// unknown with a given value into the right-hand side's share, in one walk.
void scatterElement(const fem::VolumeElement& element, const double* K, std::vector<double>& values,
                    const MatrixProfile& profile, std::vector<double>& givenShares) {
  // Where every node holds one variable (the usual element) the variables
  // are looked up once per node rather than once per pair; the pairs, their
  // order and their sums stay those of the general walk below.
  const int n = element.elementType->no_nodes < element.no_nodes() ? element.elementType->no_nodes
                                                                   : element.no_nodes();
  const fem::Variable* single[MatrixProfile::MAX_SCALAR_NUMBERS];
  bool simple = n <= MatrixProfile::MAX_SCALAR_NUMBERS;
  for (int a = 0; a < n && simple; ++a) {
    const fem::Node* node = element.nodes[static_cast<std::size_t>(a)];
    simple = node != nullptr && node->potential && node->potential->variables.size() == 1;
    if (simple) single[a] = &node->potential->variables[0];
  }
  if (simple) {
    // The positions of all the element's pairs of unknowns, each row of the
    // profile walked once for them; a given value stands for no position.
    int numbers[MatrixProfile::MAX_SCALAR_NUMBERS] = {};
    int positions[MatrixProfile::MAX_SCALAR_NUMBERS * MatrixProfile::MAX_SCALAR_NUMBERS];
    for (int a = 0; a < n; ++a)
      numbers[a] = single[a]->type == fem::Variable::SCALAR_UNKNOWN ? single[a]->number() : 0;
    profile.locateSet(n, numbers, positions);
    // Most elements couple free unknowns only, each its own: then no pair is
    // moved to the right-hand side and none doubles, and the walk keeps to
    // the adds alone (the same products, in the same order).
    bool plain = true;
    double scale[MatrixProfile::MAX_SCALAR_NUMBERS];
    for (int a = 0; a < n; ++a) {
      plain = plain && single[a]->type == fem::Variable::SCALAR_UNKNOWN;
      scale[a] = single[a]->value;
    }
    for (int a = 1; a < n && plain; ++a)
      for (int b = 0; b < a; ++b) plain = plain && numbers[a] != numbers[b];
    if (plain) {
      for (int a = 0; a < n; ++a) {
        const double* row = K + a * (a + 1) / 2;
        const int* at = positions + a * n;
        for (int b = 0; b <= a; ++b) {
          const double v = scale[a] * scale[b] * row[b];
          if (at[b] >= 0) values[static_cast<std::size_t>(at[b])] += v;
        }
      }
      return;
    }
    for (int a = 0; a < n; ++a) {
      const fem::Variable& P = *single[a];
      const double* row = K + a * (a + 1) / 2;
      for (int b = 0; b <= a; ++b) {
        const fem::Variable& R = *single[b];
        if (P.type == fem::Variable::SCALAR_UNKNOWN && R.type == fem::Variable::SCALAR_UNKNOWN) {
          // addElementEntry at the position found above.
          const int position = positions[a * n + b];
          const double v = P.value * R.value * row[b];
          if (position >= 0)
            values[static_cast<std::size_t>(position)] += b != a && numbers[a] == numbers[b] ? 2.0 * v : v;
        } else {
          eliminateGivenValue(P, R, row[b], givenShares);
        }
      }
    }
    return;
  }
  forEachVariablePair(element, K, [&](const fem::Variable& P, const fem::Variable& R, double k, bool offDiagonal) {
    if (P.type == fem::Variable::SCALAR_UNKNOWN && R.type == fem::Variable::SCALAR_UNKNOWN)
      // Every pair but a variable with itself lies off the element's
      // diagonal, also where the element lists one node twice.
      profile.addElementEntry(values, P.number(), R.number(), offDiagonal, P.value * R.value * k);
    else
      eliminateGivenValue(P, R, k, givenShares);
  });
}

void addFilmCoefficientTerms(fem::Mesh* mesh, std::vector<double>& values, const MatrixProfile& profile) {
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  if (sources == nullptr || mesh == nullptr) return;
  SourceFaces faces(mesh);
  FaceMatrix face;
  for (const auto& source : sources->sources) {
    if (!source || source->sourceType != fem::PotentialSource::CONVECTION) continue;
    const double h = source->value;
    if (h == 0.0) continue;  // a NaN coefficient is stamped, so it shows
    faces.visit(source->propertyNumber, [&](fem::Node* const* nodes, int n) {
      // h is applied per entry, as the right-hand side and the reports
      // apply it; a face whose rows miss their weights has non-finite
      // geometry, which the stamped entries show.
      integrateFace(nodes, n, 1.0, face);
      addThermalNNdaToMatrix(nodes, n, face.M, h, values, profile);
    });
  }
}

}  // namespace

std::optional<std::vector<double>> MatrixProfile::assembleHmatrix() {
  utility::Checker::printCheck("DEBUG assembleHmatrix: matrix_length=%d, dimension=%d\n", no_entries, n);
  std::vector<double> values(no_entries, 0.0);
  fem::Mesh* mesh = conditions.mesh;
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  const int volumeCount = elements != nullptr ? elements->no_volumeElements() : 0;

  ElementMatrixRecords records(ELEMENT_H_MATRICES_FILE, MAX_ELEMENT_MATRIX_VALUES);
  // Without the scratch file of this run's preprocessing there is no system
  // to build; the build then writes no files.
  requireReadable(records);
  utility::Checker::printCheck("DEBUG: no_volumeElements=%d\n", volumeCount);
  int processed = 0;
  // The right-hand side's share of the given values, from the same records:
  // the file is read once for both.
  givenValueShares.emplace(static_cast<std::size_t>(n), 0.0);
  while (records.next()) {
    ++processed;
    if (records.elementNumber < 1 || records.elementNumber > volumeCount) {
      utility::Checker::printCheck("DEBUG: Element %d out of range [1,%d]\n", records.elementNumber,
                                   volumeCount);
      continue;
    }
    const fem::VolumeElement* element = recordElement(elements, records.elementNumber);
    if (element == nullptr) continue;
    const int n = element->elementType->no_nodes;
    if (records.count < n * (n + 1) / 2) continue;  // a record cut short by a damaged file
    scatterElement(*element, records.values(), values, *this, *givenValueShares);
  }
  requireReadable(records);
  utility::Checker::printCheck("DEBUG: EOF reached, nRead=%d, v_element_no=%d\n", records.itemsRead,
                               records.elementNumber);
  utility::Checker::printCheck("DEBUG: Processed %d elements, h_matrix=%p\n", processed,
                               static_cast<void*>(values.data()));

  addFilmCoefficientTerms(mesh, values, *this);
  return values;
}

}  // namespace matrix
