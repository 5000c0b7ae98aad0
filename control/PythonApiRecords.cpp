// The self-test and version records of the Python module.
#include <mutex>

#include "control/PythonApi.h"
#include "control/RunLock.h"
#include "control/SelfTestGroups.h"

namespace controller::python_api {

// Maps the name to a group function, then runs it and records the outcome. An empty name and "all"
// both select the solver group alone, so the two thermal groups run only when named.
Json::Value runSelfTest(const std::string& name) {
  bool (*group)() = nullptr;
  std::string recordName = name;
  if (name.empty() || name == "all" || name == "solver") {
    group = &runSolverSelfTestGroup;
    if (name.empty()) recordName = "all";
  } else if (name == "thermal-network" || name == "thermal_network") {
    group = &runThermalNetworkSelfTestGroup;
  } else if (name == "thermal-femh" || name == "thermal_femh") {
    group = &runThermalFEMHSelfTestGroup;
  }

  Json::Value record(Json::objectValue);
  // An unknown name returns before the lock is taken, so it is answered at once even while a run
  // is in progress.
  if (group == nullptr) {
    record["success"] = false;
    record["message"] = "unknown self-test name.";
    record["name"] = name;
    return record;
  }
  bool passed = false;
  {
    // The self tests may use the engine's shared state as a run does.
    std::lock_guard<std::mutex> lock(runMutex());
    // The guard covers only this call and releases the mutex even if the group throws.
    passed = group();
  }
  record["success"] = passed;
  record["name"] = recordName;
  record["message"] = passed ? "ok" : "failed";
  return record;
}

// Built from literals without touching shared state, so it takes no lock.
Json::Value version() {
  Json::Value record(Json::objectValue);
  record["module"] = "Velostra";
  record["artifact"] = "Velostra.pyd";
  record["api_version"] = "0.1.1";
  record["api_phase"] = "Phase 1 one-shot API with Phase 2 session skeleton";
  record["engine"] = "Velostra";
  return record;
}

}  // namespace controller::python_api
