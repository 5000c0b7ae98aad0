#include "control/python/PyVelostraSession.h"

#include <stdexcept>
#include <utility>

#include "control/PythonApi.h"
#include "control/python/PyJsonConversion.h"
#include "core/io/Error.h"
#include "input/InputRefusal.h"

namespace py = pybind11;

namespace controller::python_api {

void PyVelostraSession::requireInitialized() const {
  if (!initialized) throw std::runtime_error("Session is not initialized.");
}

namespace {

// The record of a call that changed nothing because value is not of the
// JSON kind the call stores (wanted: "an object (a dict ...)" or "an array
// (a list ...)"): an input document, or a patch over one, that is anything
// else would be taken for a whole document and run as a model nobody wrote.
// The reason goes to standard error as a run's does.
py::object refusedKind(const Json::Value& value, bool isWanted, const std::string& where,
                       const std::string& wanted) {
  if (isWanted) return py::none();
  return refusedInputRecord("ERROR: " + where + ": it is " + io::jsonKindOf(value) + "; it must be " + wanted);
}


py::object refusedNonObject(const Json::Value& value, const std::string& where, const std::string& what) {
  return refusedKind(value, value.isObject(), where, "an object (a dict" + what + ")");
}

}  // namespace

py::object PyVelostraSession::initialize(const py::object& inputJson,
                                       const std::string& runDirectory) {
  Json::Value document;
  try {
    document = pyObjectToJson(inputJson);
  } catch (const NotJsonDocument& refusal) {
    return refusedInputRecord(refusal.what());
  }
  const py::object refused = refusedNonObject(document, "Session.initialize/input_json", " holding the input document");
  if (!refused.is_none()) return refused;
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

py::object PyVelostraSession::updateInput(const py::object& patch) {
  requireInitialized();
  Json::Value converted;
  try {
    converted = pyObjectToJson(patch);
  } catch (const NotJsonDocument& refusal) {
    return refusedInputRecord(refusal.what());
  }
  const py::object refused = refusedNonObject(converted, "Session.update_input/patch", " of the members to set");
  if (!refused.is_none()) return refused;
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

py::object PyVelostraSession::updateVolumeHeatSources(const py::object& sources) {
  requireInitialized();
  Json::Value converted;
  try {
    converted = pyObjectToJson(sources, "thermal_volume_heat_sources");
  } catch (const NotJsonDocument& refusal) {
    return refusedInputRecord(refusal.what());
  }
  // The member is a list of requests: anything else stored would report an
  // update and fail only at the next solve.
  const py::object refused = refusedKind(converted, converted.isArray(), "Session.update_volume_heat_sources/sources",
                                         "an array (a list of volume heat requests)");
  if (!refused.is_none()) return refused;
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
  const std::string nonFinite = nonFiniteNumber(document);
  if (!nonFinite.empty()) return refusedInputRecord(nonFinite);
  Json::Value result;
  {
    const py::gil_scoped_release released;
    result = runJson(document, directory);
  }
  return py::reinterpret_borrow<py::dict>(jsonToPyObject(result));
}

py::dict PyVelostraSession::finalize() {
  // Closes the session whatever it holds: clear() would refuse a plain value.
  input = Json::Value();
  run_directory.clear();
  initialized = false;
  py::dict result;
  result["success"] = true;
  result["message"] = "finalized";
  return result;
}

}  // namespace controller::python_api
