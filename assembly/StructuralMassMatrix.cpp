// The mass matrix of a structural modal run, on the stiffness pattern so
// that the modal solve reads both with one layout. Only the plane elements
// of a 2D model carry mass; any other model gets the skip line and zeros.
#include <vector>

#include "assembly/MatrixProfile.h"
#include "assembly/PlaneElementMass.h"
#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/elements/ElementType.h"
#include "core/mesh/Mesh.h"

namespace matrix {

// Computes the dense mass matrix M of each plane element and adds its lower triangle to the global
// values by equation number. The result has no_entries values on every path, all zero when the
// assembly is skipped. A null summary is replaced by a local one, so the counting below needs no
// null tests.
std::vector<double> MatrixProfile::assembleMassMatrixStructural(MassAssemblySummary* summary) {
  std::vector<double> values(static_cast<std::size_t>(no_entries), 0.0);
  MassAssemblySummary local;
  MassAssemblySummary& done = summary != nullptr ? *summary : local;
  done = MassAssemblySummary();
  fem::Mesh* mesh = conditions.mesh;
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (conditions.ANALYSIS_TYPE != 2 || elements == nullptr || !isStructural2DModel(elements)) {
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL_MASS: skipped; Step 1 mass assembly currently supports structural 2D surface elements "
        "only.\n");
    done.skipped = true;
    return values;
  }

  const config::STRUCTURAL_MODAL& modal = conditions.structural_input.structural_modal;
  const PlaneMassKind kind = modal.MASS_MATRIX != 0 ? PlaneMassKind::LUMPED : PlaneMassKind::CONSISTENT;
  const double t = structural2DThickness();
  std::vector<double> M;
  std::vector<int> equations;
  for (const fem::SurfaceElement& element : elements->surfaceElements) {
    if (!isPlaneElement(element)) continue;
    // The outcome steers the counts: NO_MASS leaves the element out altogether, NO_POINTS counts
    // it but adds no values, and HRZ counts it a second time for the message after the loop.
    const PlaneMassOutcome outcome = computePlaneElementMass(element, kind, t, M);
    if (outcome == PlaneMassOutcome::NO_MASS) continue;
    ++done.elements;
    if (outcome == PlaneMassOutcome::NO_POINTS) continue;
    if (outcome == PlaneMassOutcome::HRZ) ++done.hrzElements;
    const int n = element.elementType->no_nodes;
    const std::size_t m = static_cast<std::size_t>(3 * n);
    equations.assign(m, 0);
    // Row r belongs to node r / 3 and component r % 3, so r = 7 is y of node 2. Equation number 0
    // marks an unknown that takes no part: its row and column are passed over below.
    for (int r = 0; r < 3 * n; ++r)
      equations[static_cast<std::size_t>(r)] = displacementEquation(element.nodes[r / 3], r % 3);
    for (std::size_t r = 0; r < m; ++r) {
      const int p = equations[r];
      if (p == 0) continue;
      // M is stored in full by rows, but each pair of unknowns is visited once, with c <= r. The
      // flag c != r tells addElementEntry whether the value couples two different unknowns of the
      // element.
      for (std::size_t c = 0; c <= r; ++c) {
        const int q = equations[c];
        const double v = M[m * r + c];
        // Zeros are never added, so a lumped matrix stays diagonal.
        if (q != 0 && v != 0.0) addElementEntry(values, p, q, c != r, v);
      }
    }
  }
  if (done.hrzElements > 0)
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL_MASS: row-sum lumping gives masses that are not positive for %d elements; they take the "
        "diagonal of their consistent mass scaled to the element mass (HRZ)\n",
        done.hrzElements);
  utility::Checker::printCheck("STRUCTURAL_MODAL_MASS: assembled surface elements=%d, thickness=% .6e, mass_matrix=%s\n",
                               done.elements, t, kind == PlaneMassKind::LUMPED ? "lumped" : "consistent");
  return values;
}

}  // namespace matrix
