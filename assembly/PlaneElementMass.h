#pragma once
// The mass of one plane element of a 2D structural model: t rho times the
// integral of N_i N_j over the element (consistent), or its lumped
// diagonal. Rows and columns are node-major, 3a (x), 3a + 1 (y), 3a + 2 (z,
// always zero), in a row-major 3n x 3n buffer.
#include <vector>

namespace fem {
class SurfaceElement;
}

namespace matrix {

enum class PlaneMassKind { CONSISTENT, LUMPED };

enum class PlaneMassOutcome {
  NO_MASS,       // no material or a density not above 0: the element adds nothing
  NO_POINTS,     // the element cannot be integrated: it adds nothing
  ROW_SUM,       // consistent, or lumped by row sums
  HRZ,           // lumped from the scaled consistent diagonal
};

// Fills M (resized to at least 9n^2 values, the first 9n^2 set) for a plane
// element. Lumped masses are row sums, except where a row sum is not clearly
// positive (quadratic elements give zero or negative corner masses): then
// the element takes the diagonal of its consistent matrix scaled to keep
// its total mass. Either way the x-diagonal sums to t rho A.
PlaneMassOutcome computePlaneElementMass(const fem::SurfaceElement& element, PlaneMassKind kind, double thickness,
                                         std::vector<double>& M);

}  // namespace matrix
