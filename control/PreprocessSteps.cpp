#include "control/PreprocessSteps.h"

#include <string>

#include "assembly/PreprocessElementMatrices.h"
#include "assembly/ThermalVolumeHeatSources.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/RunFailure.h"

namespace controller::preprocess_steps {

namespace {

const char kNotAvailable[] = "not available in this build";

}  // namespace

bool calculateElementMatrices(fem::Mesh* mesh) {
  if (conditions.ANALYSIS_TYPE == 2) {
    // Structural element stiffness joins with the structural assembly.
    utility::Checker::printCheck("calculateElementMatrices: %s\n", kNotAvailable);
    return false;
  }
  matrix::PreprocessElementMatrices elementMatrices;
  elementMatrices.calculateElementMatrices(mesh);
  utility::Checker::printCheck("calculateElementMatrices completed.\n");
  return true;
}

void applyThermalVolumeHeatSources(fem::Mesh* mesh) {
  std::string error;
  if (controller::applyThermalVolumeHeatSources(mesh, error)) return;
  utility::failRun("thermal_volume_heat_sources failed: " + error);
}

void detectStructuralConstraints(fem::Mesh*, const std::vector<fem::BoundaryFace>&) {
  const STRUCTURAL_INPUT& input = conditions.structural_input;
  const bool cyclic = input.structural_cyclic_sector_bc.ENABLED != 0 &&
                      input.structural_cyclic_sector_bc.AUTO_DETECT != 0;
  const bool radial = input.structural_radial_support_bc.ENABLED != 0 &&
                      input.structural_radial_support_bc.AUTO_DETECT != 0;
  if (cyclic) utility::Checker::printCheck("STRUCTURAL_CYCLIC_SECTOR_BC: %s\n", kNotAvailable);
  if (radial) utility::Checker::printCheck("STRUCTURAL_RADIAL_SUPPORT_BC: %s\n", kNotAvailable);
}

void buildAutoSurfaceGroups(fem::Mesh*) {
  if (conditions.thermal_network_input.auto_surface_groups.empty()) return;
  utility::Checker::printCheck("thermal auto_surface_groups failed: %s\n", kNotAvailable);
  throw utility::Error::MESH_ERROR;
}

}  // namespace controller::preprocess_steps
