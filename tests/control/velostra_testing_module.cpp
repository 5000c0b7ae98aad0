// Test-only extension module: exposes the Python/JSON conversion, which the
// Velostra module keeps internal, so the Python tests can drive it directly.
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <json/json.h>
#include <pybind11/pybind11.h>

#include "control/python/PyJsonConversion.h"

namespace py = pybind11;
using controller::python_api::jsonToPyObject;
using controller::python_api::pyObjectToJson;

namespace {

// Compact JSON text, so a test can see the JSON kinds (true versus 1, 1.0
// versus 1), every bit of a double and the member order.
std::string toJsonText(const py::handle& object) {
  const Json::Value value = pyObjectToJson(object);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["precisionType"] = "significant";
  builder["precision"] = 17;
  return Json::writeString(builder, value);
}

py::object fromJsonText(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    throw std::invalid_argument(errors);
  }
  return jsonToPyObject(value);
}

}  // namespace

PYBIND11_MODULE(_velostra_testing, m) {
  m.def("round_trip", [](const py::handle& object) { return jsonToPyObject(pyObjectToJson(object)); });
  m.def("to_json_text", &toJsonText);
  m.def("from_json_text", &fromJsonText);  // takes str or bytes
}
