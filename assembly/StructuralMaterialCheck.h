#pragma once
namespace fem {
class Mesh;
}

namespace matrix {

// Refuses, before any stiffness is computed, a model whose unknowns some
// element leaves held by nothing, or whose elastic constants would put NaN or
// inf into the system: every volume element and plane element must be bound
// to a material entry (not unbound, not to a surface group's property of the
// same id), and its material needs an ElasticProperty with a finite E > 0, a
// finite density >= 0 and -1 < nu < 0.5 (volume, plane strain) or -1 < nu < 1
// (plane stress). With a centrifugal load every material, and in a modal run
// every plane element's material, needs a density above 0. A refusal names the elements or the material and why; it
// reaches the check log, standard error and the module's record.
void checkStructuralMaterials(fem::Mesh* mesh);

}  // namespace matrix
