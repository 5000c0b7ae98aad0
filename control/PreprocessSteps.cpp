/*
 * Runs the preprocessing steps whose work is done by the assembly, constraint-detection and
 * thermal-network code, and ends the run when the heat-source or surface-group step reports an
 * error. MainController::preprocess passes the same mesh to each step in turn. The steps also
 * share the global conditions, which supply the analysis type and hold the generated surface
 * groups.
 */
#include "control/PreprocessSteps.h"

#include <string>

#include "assembly/PreprocessElementMatrices.h"
#include "assembly/ThermalVolumeHeatSources.h"
#include "control/StructuralConstraintDetection.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "thermal_network/ThermalMeshFaces.h"

namespace controller::preprocess_steps {

// The result tells the caller whether element volumes were stored, not whether the calculation
// ran: for ANALYSIS_TYPE 2 it is false, and checkImportedVolumes then skips its test.
bool calculateElementMatrices(fem::Mesh* mesh) {
  matrix::PreprocessElementMatrices elementMatrices;
  elementMatrices.calculateElementMatrices(mesh);
  utility::Checker::printCheck("calculateElementMatrices completed.\n");
  // Only the conduction matrices store element volumes.
  return conditions.ANALYSIS_TYPE != 2;
}

void applyThermalVolumeHeatSources(fem::Mesh* mesh) {
  std::string error;
  if (fem::applyThermalVolumeHeatSources(mesh, error)) return;
  utility::failRun("thermal_volume_heat_sources failed: " + error);
}

void detectStructuralConstraints(fem::Mesh* mesh, const std::vector<fem::BoundaryFace>& faces) {
  buildStructuralCyclicSectorConstraints(mesh, faces);
  buildStructuralRadialSupportConstraints(mesh, faces);
}

void buildAutoSurfaceGroups(fem::Mesh* mesh) {
  auto& input = conditions.thermal_network_input;
  // Without requested groups, thermal_surface_groups stays exactly as the input gave it.
  if (input.auto_surface_groups.empty()) return;
  std::string error;
  if (!thermal_network::buildAutoSurfaceGroups(mesh, input.auto_surface_groups, input.thermal_surface_groups,
                                               error)) {
    utility::refuse(utility::Error::MESH_ERROR, "thermal auto_surface_groups failed: " + error);
  }
  utility::Checker::printCheck("thermal auto_surface_groups generated: %d groups\n",
                               static_cast<int>(input.thermal_surface_groups.size()));
}

}  // namespace controller::preprocess_steps
