// The stiffness matrix of a structural run on the displacement pattern:
// volume-element stiffness read back from the scratch file, then the plane
// stiffness of a 2D model's plane elements. Entries that involve a given
// displacement belong to the right-hand side. An element that lists a node
// twice (a wedge written as a hexahedron) enters whole, so that a rigid
// motion still moves it without force.
#include <vector>

#include "assembly/ContactPenalty.h"
#include "assembly/CylindricalConstraintPenalty.h"
#include "assembly/ElementMatrixRecords.h"
#include "assembly/MatrixProfile.h"
#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralModel.h"
#include "assembly/StructuralScratchRecords.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"

namespace matrix {

namespace {

// Equation of every element row 3i + k (0 when given or absent).
void rowEquations(const fem::Element& element, int n, std::vector<int>& equations) {
  equations.assign(static_cast<std::size_t>(3 * n), 0);
  for (int i = 0; i < n && i < element.no_nodes(); ++i)
    for (int k = 0; k < 3; ++k) equations[static_cast<std::size_t>(3 * i + k)] = displacementEquation(element.nodes[i], k);
}

}  // namespace

std::optional<std::vector<double>> MatrixProfile::assembleHmatrixStructural() {
  std::vector<double> values(static_cast<std::size_t>(no_entries), 0.0);
  fem::Mesh* mesh = conditions.mesh;
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  std::vector<int> equations;

  if (!forEachStiffnessRecord(elements, [&](const fem::VolumeElement& element, const double* Ke) {
        const int n = element.elementType->no_nodes;
        rowEquations(element, n, equations);
        for (int r = 0; r < 3 * n; ++r) {
          const int p = equations[static_cast<std::size_t>(r)];
          if (p == 0) continue;
          const double* row = Ke + r * (r + 1) / 2;
          for (int c = 0; c <= r; ++c) {
            const int q = equations[static_cast<std::size_t>(c)];
            if (q != 0) addElementEntry(values, p, q, c != r, row[c]);
          }
        }
      }))
    return std::nullopt;

  if (isStructural2DModel(elements)) {
    int count = 0;
    std::vector<double> K;
    for (fem::SurfaceElement& element : elements->surfaceElements) {
      if (!isPlaneElement(element) || !computeSurface2DKe(&element, K)) continue;
      ++count;
      const int n = element.elementType->no_nodes;
      rowEquations(element, n, equations);
      for (int r = 0; r < 3 * n; ++r) {
        const int p = equations[static_cast<std::size_t>(r)];
        if (p == 0) continue;
        for (int c = 0; c <= r; ++c) {
          const int q = equations[static_cast<std::size_t>(c)];
          if (q != 0) addElementEntry(values, p, q, c != r, K[static_cast<std::size_t>(3 * n) * r + c]);
        }
      }
    }
    utility::Checker::printCheck("STRUCTURAL_2D_STIFFNESS: assembled surface elements=%d, thickness=% .6e, mode=%s\n",
                                 count, structural2DThickness(),
                                 conditions.structural_input.structural_2d.PLANE_STRESS != 0 ? "plane_stress"
                                                                                             : "plane_strain");
  }
  addCylindricalConstraintPenaltiesToMatrix(*this, values);
  addContactPenaltyToMatrix(*this, values);
  return values;
}

}  // namespace matrix
