#include "assembly/StructuralMaterialCheck.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "assembly/StructuralModel.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/RunRefusal.h"
#include "core/Logs.h"
#include "core/MaterialProperty.h"
#include "core/Mesh.h"

namespace matrix {

namespace {

// The reason travels with the error code to the entry points and the
// module's failed record.
[[noreturn]] void refuse(const char* text) { utility::refuse(utility::Error::MESH_ERROR, text); }

// upperNu: 0.5 for volume and plane-strain elements, 1 for plane stress.
void checkMaterial(const fem::MaterialProperty& material, double upperNu, const char* kind, int& zeroModulus) {
  char text[256];
  const double E = material.youngsModulus;
  const double nu = material.poissonRatio;
  const double rho = material.density;
  if (!std::isfinite(E) || E < 0.0) {
    std::snprintf(text, sizeof text,
                  "Structural material %d: Young's modulus E = %g must be finite and not negative\n",
                  material.id, E);
    refuse(text);
  }
  if (!std::isfinite(nu) || !(nu > -1.0) || !(nu < upperNu)) {
    std::snprintf(text, sizeof text,
                  "Structural material %d: Poisson ratio nu = %g must lie in (-1, %g) for %s elements\n",
                  material.id, nu, upperNu, kind);
    refuse(text);
  }
  if (!std::isfinite(rho) || rho < 0.0) {
    std::snprintf(text, sizeof text, "Structural material %d: density rho = %g must be finite and not negative\n",
                  material.id, rho);
    refuse(text);
  }
  if (E == 0.0) {
    ++zeroModulus;
    utility::Checker::printCheck("Structural material %d: Young's modulus is 0; its elements add no stiffness\n",
                                 material.id);
  }
}

}  // namespace

void checkStructuralMaterials(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return;
  const fem::ElementSet& elements = *mesh->elementSet;
  std::set<const fem::MaterialProperty*> volumeMaterials;
  std::set<const fem::MaterialProperty*> planeMaterials;
  for (const fem::VolumeElement& element : elements.volumeElements)
    if (element.materialProperty != nullptr) volumeMaterials.insert(element.materialProperty);
  if (isStructural2DModel(&elements))
    for (const fem::SurfaceElement& element : elements.surfaceElements)
      if (element.materialProperty != nullptr && isPlaneElement(element))
        planeMaterials.insert(element.materialProperty);

  const bool planeStress = conditions.structural_input.structural_2d.PLANE_STRESS != 0;
  int zeroModulus = 0;
  for (const fem::MaterialProperty* material : volumeMaterials) checkMaterial(*material, 0.5, "3D", zeroModulus);
  for (const fem::MaterialProperty* material : planeMaterials)
    if (volumeMaterials.count(material) == 0)
      checkMaterial(*material, planeStress ? 1.0 : 0.5, planeStress ? "plane-stress" : "plane-strain",
                    zeroModulus);
  if (zeroModulus > 0)
    utility::Checker::printCheck("Structural materials with Young's modulus 0: %d\n", zeroModulus);
}

}  // namespace matrix
