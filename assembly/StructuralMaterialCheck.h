#pragma once
namespace fem {
class Mesh;
}

namespace matrix {

// Refuses, before any stiffness is computed, elastic constants that would put
// NaN or inf into the system: for every material of a volume element or a
// plane element it requires a finite E >= 0, a finite density >= 0 and
// -1 < nu < 0.5 (volume, plane strain) or -1 < nu < 1 (plane stress).
// E = 0 is allowed (its elements add no stiffness) with a warning and a
// count. A refusal names the material on standard error and in the check
// log and throws the mesh error code.
void checkStructuralMaterials(fem::Mesh* mesh);

}  // namespace matrix
