/*
 * Ends a structural run whose materials cannot give its elements stiffness, or density where the
 * rotation load or the modal mass needs it. checkStructuralMaterials gathers the elements that
 * carry stiffness and their distinct materials, then checks the bindings, the elastic constants
 * and the densities, in that order. The first violation found ends the run through refuse, which
 * does not return, so each later step can rely on what the earlier ones tested. The mesh and the
 * materials are only read.
 */
#include "assembly/StructuralMaterialCheck.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/config/MaterialProperty.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/Mesh.h"

namespace matrix {

namespace {

[[noreturn]] void refuse(const std::string& text) { utility::refuse(utility::Error::MESH_ERROR, text); }

// "Structural element 5 carries" or "Structural elements 5, 6, 7, 8, 9 and 3 more carry".
std::string elementsCarry(const std::vector<int>& ids) {
  // At most five ids are written out. Three ids read "5, 6 and 7"; with seven, the first five are
  // joined by commas only, because the "and" is tied to the last id of the whole list, and " and 2
  // more" follows.
  constexpr std::size_t kNamed = 5;
  std::string text = ids.size() == 1 ? "Structural element " : "Structural elements ";
  const std::size_t named = ids.size() > kNamed ? kNamed : ids.size();
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[i]);
  }
  if (ids.size() > named) text += " and " + std::to_string(ids.size() - named) + " more";
  return text + (ids.size() == 1 ? " carries" : " carry");
}

// Serves only to choose the wording of a refusal: whether a surface group's id is also the id of a
// volume material.
bool hasVolumeProperty(int id) {
  for (const fem::MaterialProperty& property : conditions.volume_properties)
    if (property.id == id) return true;
  return false;
}

// Every element that must carry stiffness is bound to a material entry: an
// unbound one, or one bound to a surface group's property (which holds no
// elastic constants), would leave its unknowns held by nothing.
void checkBindings(const std::vector<const fem::Element*>& elements) {
  std::map<int, std::vector<int>> unbound;       // material number -> element ids
  std::map<int, std::vector<int>> surfaceBound;  // surface property id -> element ids
  for (const fem::Element* element : elements) {
    if (element->materialProperty == nullptr)
      unbound[element->materialNumber].push_back(element->id);
    else if (element->materialProperty->surfaceProperty != 0)
      surfaceBound[element->materialProperty->id].push_back(element->id);
  }
  // The loop body ends the run on its first pass, so only the lowest material number is reported,
  // with all its elements. Unbound elements are reported before those bound to a surface group.
  for (const auto& [number, ids] : unbound)
    refuse(elementsCarry(ids) + " material number " + std::to_string(number) +
           ", which no material entry (MAT_ID) defines; without elastic constants they would have no stiffness");
  for (const auto& [id, ids] : surfaceBound) {
    const std::string smat = "SMAT_ID " + std::to_string(id);
    if (hasVolumeProperty(id))
      refuse(elementsCarry(ids) + " material number " + std::to_string(id) + ", but a surface load, contact pair or "
             "source names " + smat + ", and a surface group whose id equals a material id takes that material's "
             "place: the elements would have no elastic constants and no stiffness. Give the surface group an id "
             "that no material uses");
    refuse(elementsCarry(ids) + " number " + std::to_string(id) + ", which names the surface group " + smat +
           " and no material entry (MAT_ID); without elastic constants they would have no stiffness");
  }
}

// upperNu: 0.5 for volume and plane-strain elements, 1 for plane stress.
void checkMaterial(const fem::MaterialProperty& material, double upperNu, const char* kind) {
  char text[256];
  const double E = material.youngsModulus;
  const double nu = material.poissonRatio;
  const double rho = material.density;
  // Tested before the ranges, so that a material without elastic data is told that the data is
  // missing. A material that was given E = 0 explicitly passes this test and is refused by the E
  // == 0 test below.
  if (!material.elasticGiven && E == 0.0) {
    std::snprintf(text, sizeof text,
                  "Structural material %d has no ElasticProperty: without Young's modulus its elements would have "
                  "no stiffness",
                  material.id);
    refuse(text);
  }
  if (!std::isfinite(E) || E < 0.0) {
    std::snprintf(text, sizeof text, "Structural material %d: Young's modulus E = %g must be finite and not negative",
                  material.id, E);
    refuse(text);
  }
  if (E == 0.0) {
    std::snprintf(text, sizeof text,
                  "Structural material %d: Young's modulus E = 0 gives its elements no stiffness; E must be greater "
                  "than 0",
                  material.id);
    refuse(text);
  }
  // The ends are excluded because the elasticity formulas divide by zero there: 1 + nu at -1, 1 -
  // 2 nu at 0.5 and, in plane stress, 1 - nu * nu at 1. So nu = 0.6 is accepted for plane stress
  // and refused for plane strain.
  if (!std::isfinite(nu) || !(nu > -1.0) || !(nu < upperNu)) {
    std::snprintf(text, sizeof text,
                  "Structural material %d: Poisson ratio nu = %g must lie in (-1, %g) for %s elements", material.id,
                  nu, upperNu, kind);
    refuse(text);
  }
  if (!std::isfinite(rho) || rho < 0.0) {
    std::snprintf(text, sizeof text, "Structural material %d: density rho = %g must be finite and not negative",
                  material.id, rho);
    refuse(text);
  }
}

// Loads and masses that come from the density: a material without one
// would give its elements no centrifugal force or no mass, and the run would
// end with an answer to another question.
void checkDensities(const std::set<const fem::MaterialProperty*>& volumeMaterials,
                    const std::set<const fem::MaterialProperty*>& planeMaterials) {
  const config::STRUCTURAL_INPUT& input = conditions.structural_input;
  const config::CENTRIFUGAL_LOAD& load = input.centrifugal_load;
  // An enabled load with all three components zero exerts no force, so it does not call for a
  // density.
  const bool spinning = load.ENABLED != 0 && (load.OMEGA[0] != 0.0 || load.OMEGA[1] != 0.0 || load.OMEGA[2] != 0.0);
  const bool modal = input.structural_modal.ENABLED != 0;
  std::map<int, bool> massless;  // material id -> a plane material (carries the modal mass)
  for (const fem::MaterialProperty* material : volumeMaterials)
    if (material->density == 0.0) massless.emplace(material->id, false);
  // Assignment overwrites the false that emplace may have stored above, so a material shared by
  // volume and plane elements ends up marked as plane. The volume loop has to run first for this.
  for (const fem::MaterialProperty* material : planeMaterials)
    if (material->density == 0.0) massless[material->id] = true;
  char text[320];
  for (const auto& [id, plane] : massless) {
    if (spinning) {
      std::snprintf(text, sizeof text,
                    "Structural material %d has no density rho: CENTRIFUGAL_LOAD would put no force on its elements; "
                    "give rho in its ElasticProperty",
                    id);
      refuse(text);
    }
    // A material without density that only volume elements use is let through here, since it
    // carries no modal mass.
    if (modal && plane) {
      std::snprintf(text, sizeof text,
                    "Structural material %d has no density rho: the modal run (STRUCTURAL_MODAL) needs the mass of its "
                    "elements; give rho in its ElasticProperty",
                    id);
      refuse(text);
    }
  }
}

}  // namespace

void checkStructuralMaterials(fem::Mesh* mesh) {
  if (mesh == nullptr || !mesh->elementSet) return;
  const fem::ElementSet& elements = *mesh->elementSet;
  std::vector<const fem::Element*> stiffened;
  std::set<const fem::MaterialProperty*> volumeMaterials;
  // Sets, so that a material shared by thousands of elements is checked once. They are ordered by
  // address, so when several materials are faulty, the one reported first does not follow from the
  // ids.
  std::set<const fem::MaterialProperty*> planeMaterials;
  for (const fem::VolumeElement& element : elements.volumeElements) {
    stiffened.push_back(&element);
    if (element.materialProperty != nullptr) volumeMaterials.insert(element.materialProperty);
  }
  // Surface elements count only in a 2D model, and there only the plane ones. Other surface
  // elements need no elastic constants and must not be refused for lacking them.
  if (isStructural2DModel(&elements))
    for (const fem::SurfaceElement& element : elements.surfaceElements) {
      if (!isPlaneElement(element)) continue;
      stiffened.push_back(&element);
      if (element.materialProperty != nullptr) planeMaterials.insert(element.materialProperty);
    }
  // The bindings come first: an element bound to a surface group's property would otherwise be
  // reported as having a material without ElasticProperty, which hides the real cause, the clash
  // of ids.
  checkBindings(stiffened);

  const bool planeStress = conditions.structural_input.structural_2d.PLANE_STRESS != 0;
  for (const fem::MaterialProperty* material : volumeMaterials) checkMaterial(*material, 0.5, "3D");
  // A material also used by volume elements has already passed the limit 0.5, which is at least as
  // strict as either plane limit, so it is not checked again.
  for (const fem::MaterialProperty* material : planeMaterials)
    if (volumeMaterials.count(material) == 0)
      checkMaterial(*material, planeStress ? 1.0 : 0.5, planeStress ? "plane-stress" : "plane-strain");
  checkDensities(volumeMaterials, planeMaterials);
}

}  // namespace matrix
