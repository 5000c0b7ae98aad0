#include "control/PlanInputs.h"

#include "control/MeshSourceRefusals.h"
#include "control/SolvePhase.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "post/NodalForceMapper.h"

namespace controller {

namespace {

bool meshFormatRead(io::file_type type) { return type == io::ORMEL || type == io::FEMAP || type == io::NASTRAN; }

}  // namespace

void refuseUnopenedInputs(const config::Conditions& record, const std::string& meshPath) {
  if (record.PRE_PROCESSING == 1) {
    // In the order preprocessing checks them, so the reason is the one it
    // would give.
    if (!meshFormatRead(record.INPUT_MESH_FILE)) refuseMeshFormat(record.INPUT_MESH_FILE);
    requireReadableMeshFile(meshPath.c_str(), !record.MESH_FILE.empty() && record.MESH_FILE == meshPath);
  }
  if (record.SOLVE_EQUATION != 1) return;
  // The force files are the user's, not an earlier run's: nothing the run
  // removes or writes before the mapping can make a missing one appear.
  const SolvePlan plan = planSolvePhase(record);
  std::string unreadable;
  if (plan.toothForceMapping)
    unreadable = motor_nvh::unreadableForceFileReason("TOOTH_FORCE_MAPPING",
                                                      record.motor_nvh_input.tooth_force_mapping.FORCE_FILE);
  if (unreadable.empty() && plan.nodalForceMapping)
    unreadable = motor_nvh::unreadableForceFileReason(record.motor_nvh_input.motor_nvh_nodal_force);
  if (!unreadable.empty()) utility::refuse(utility::Error::INPUT_ERROR, unreadable);
}

}  // namespace controller
