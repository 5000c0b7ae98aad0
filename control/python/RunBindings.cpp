/*
 * Passes Python input to the engine and hands the engine's JSON records back as Python objects.
 * Input refused during conversion comes back as a failed record without a run. The braces around
 * each engine call end the lock release before its record is converted, which needs the lock
 * again.
 */
#include "control/python/RunBindings.h"

#include <json/json.h>

#include "control/PythonApi.h"
#include "control/python/PyJsonConversion.h"
#include "core/io/Error.h"

namespace py = pybind11;

namespace controller::python_api {

py::dict runPyObject(const py::object& inputJson, const std::string& runDirectory) {
  Json::Value document;
  try {
    document = pyObjectToJson(inputJson);
  } catch (const NotJsonDocument& refusal) {
    return refusedInputRecord(refusal.what());
  }
  // An int beyond any double, such as 10**400, was converted to infinity, so it is refused here
  // along with float('nan').
  const std::string nonFinite = nonFiniteNumber(document);
  if (!nonFinite.empty()) return refusedInputRecord(nonFinite);
  Json::Value result;
  {
    const py::gil_scoped_release released;
    result = runJson(document, runDirectory);
  }
  // No type check happens here, so the record must be a JSON object; the added reference outlives
  // the temporary.
  return py::reinterpret_borrow<py::dict>(jsonToPyObject(result));
}

py::dict runFilePy(const std::string& inputJsonPath, const py::object& runDirectory) {
  const std::string directory =
      runDirectory.is_none() ? std::string() : runDirectory.cast<std::string>();
  Json::Value result;
  {
    const py::gil_scoped_release released;
    result = runFile(inputJsonPath, directory);
  }
  return py::reinterpret_borrow<py::dict>(jsonToPyObject(result));
}

py::object runSelfTestPy(const std::string& name) {
  Json::Value record;
  {
    const py::gil_scoped_release released;
    record = runSelfTest(name);
  }
  return jsonToPyObject(record);
}

py::object versionPy() { return jsonToPyObject(version()); }

}  // namespace controller::python_api
