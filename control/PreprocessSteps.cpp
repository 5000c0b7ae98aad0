#include "control/PreprocessSteps.h"

#include <string>

#include "assembly/PreprocessElementMatrices.h"
#include "assembly/ThermalVolumeHeatSources.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/RunFailure.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace controller::preprocess_steps {

namespace {

const char kNotAvailable[] = "not available in this build";

}  // namespace

bool calculateElementMatrices(fem::Mesh* mesh) {
  matrix::PreprocessElementMatrices elementMatrices;
  elementMatrices.calculateElementMatrices(mesh);
  utility::Checker::printCheck("calculateElementMatrices completed.\n");
  // Only the conduction matrices store element volumes.
  return conditions.ANALYSIS_TYPE != 2;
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

void buildAutoSurfaceGroups(fem::Mesh* mesh) {
  auto& input = conditions.thermal_network_input;
  if (input.auto_surface_groups.empty()) return;
  std::string error;
  if (!thermal_network::buildAutoSurfaceGroups(mesh, input.auto_surface_groups, input.thermal_surface_groups,
                                               error)) {
    utility::Checker::printCheck("thermal auto_surface_groups failed: %s\n", error.c_str());
    utility::Error::printError("thermal auto_surface_groups failed: %s\n", error.c_str());
    throw utility::Error::MESH_ERROR;
  }
  utility::Checker::printCheck("thermal auto_surface_groups generated: %d groups\n",
                               static_cast<int>(input.thermal_surface_groups.size()));
}

}  // namespace controller::preprocess_steps
