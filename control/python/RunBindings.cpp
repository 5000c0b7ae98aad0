#include "control/python/RunBindings.h"

#include <json/json.h>

#include "control/PythonApi.h"
#include "control/python/PyJsonConversion.h"
#include "core/io/Error.h"

namespace py = pybind11;

namespace controller::python_api {

namespace {

// A document refused before it is written for the run: the record of an
// input error, its reason on standard error as a run's is.
py::dict refusedDocument(const std::string& reason) {
  utility::Error::printError("%s\n", reason.c_str());
  py::dict result;
  result["success"] = false;
  result["error_code"] = static_cast<int>(utility::Error::INPUT_ERROR);
  result["message"] = reason;
  return result;
}

}  // namespace

py::dict runPyObject(const py::object& inputJson, const std::string& runDirectory) {
  Json::Value document;
  try {
    document = pyObjectToJson(inputJson);
  } catch (const NotJsonName& refusal) {
    return refusedDocument(refusal.what());
  }
  const std::string nonFinite = nonFiniteNumber(document);
  if (!nonFinite.empty()) return refusedDocument(nonFinite);
  Json::Value result;
  {
    const py::gil_scoped_release released;
    result = runJson(document, runDirectory);
  }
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
