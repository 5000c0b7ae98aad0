#include "control/python/PyVelostraSession.h"

#include <stdexcept>
#include <utility>

#include "control/PythonApi.h"
#include "control/python/PyJsonConversion.h"

namespace py = pybind11;

namespace controller::python_api {

void PyVelostraSession::requireInitialized() const {
  if (!initialized) throw std::runtime_error("Session is not initialized.");
}

py::dict PyVelostraSession::initialize(const py::object& inputJson,
                                       const std::string& runDirectory) {
  Json::Value document = pyObjectToJson(inputJson);
  input = std::move(document);
  run_directory = runDirectory;
  initialized = true;
  py::dict result;
  result["success"] = true;
  result["message"] = "initialized";
  result["run_directory"] = run_directory;
  result["mesh_reuse"] = false;
  return result;
}

py::dict PyVelostraSession::updateInput(const py::object& patch) {
  requireInitialized();
  const Json::Value converted = pyObjectToJson(patch);
  mergeJson(input, converted);
  py::dict result;
  result["success"] = true;
  result["message"] = "input patch applied";
  return result;
}

void PyVelostraSession::mergeJson(Json::Value& target, const Json::Value& patch) {
  if (!patch.isObject()) {
    target = patch;
    return;
  }
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    const char* end = nullptr;
    const char* begin = it.memberName(&end);
    // Refuses an array or plain target before the first change.
    const Json::Value* existing = static_cast<const Json::Value&>(target).find(begin, end);
    if (existing != nullptr && existing->isObject() && it->isObject()) {
      mergeJson(*target.demand(begin, end), *it);
    } else {
      *target.demand(begin, end) = *it;
    }
  }
}

py::dict PyVelostraSession::updateVolumeHeatSources(const py::object& sources) {
  requireInitialized();
  Json::Value converted = pyObjectToJson(sources);
  input["thermal_volume_heat_sources"] = std::move(converted);
  py::dict result;
  result["success"] = true;
  result["message"] = "thermal_volume_heat_sources updated";
  return result;
}

py::dict PyVelostraSession::solve() {
  requireInitialized();
  // The run works on copies: another Python thread may use this session
  // while the interpreter lock is released.
  const Json::Value document = input;
  const std::string directory = run_directory;
  Json::Value result;
  {
    const py::gil_scoped_release released;
    result = runJson(document, directory);
  }
  return py::reinterpret_borrow<py::dict>(jsonToPyObject(result));
}

py::dict PyVelostraSession::finalize() {
  input.clear();  // refuses a string, number or boolean before anything changes
  run_directory.clear();
  initialized = false;
  py::dict result;
  result["success"] = true;
  result["message"] = "finalized";
  return result;
}

}  // namespace controller::python_api
