#include "control/python/PyJsonConversion.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace py = pybind11;

namespace controller::python_api {

namespace {

// The containers on the path from the root to the value being converted.
// Seeing one again means the structure contains itself, which would recurse
// until the stack overflows; a container shared by two siblings is fine.
class ContainerPath {
 public:
  class Entry {
   public:
    Entry(ContainerPath& path, PyObject* container) : path(path), container(container) {
      if (!path.open.insert(container).second) {
        throw py::value_error("circular reference in JSON conversion");
      }
      if (static_cast<int>(path.open.size()) > kMaxJsonNesting) {
        path.open.erase(container);
        PyErr_SetString(PyExc_RecursionError,
                        "maximum nesting depth exceeded in JSON conversion");
        throw py::error_already_set();
      }
    }
    ~Entry() { path.open.erase(container); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ContainerPath& path;
    PyObject* container;
  };

 private:
  std::unordered_set<PyObject*> open;
};

Json::Value convert(const py::handle& object, ContainerPath& path) {
  PyObject* ptr = object.ptr();
  if (object.is_none()) return Json::Value(Json::nullValue);
  // bool first: it is an int subclass but must not become 1 or 0.
  if (PyBool_Check(ptr)) return Json::Value(ptr == Py_True);
  if (PyLong_Check(ptr)) return Json::Value(static_cast<Json::Int64>(object.cast<std::int64_t>()));
  if (PyFloat_Check(ptr)) return Json::Value(PyFloat_AsDouble(ptr));
  if (PyUnicode_Check(ptr)) return Json::Value(object.cast<std::string>());
  if (PyDict_Check(ptr)) {
    ContainerPath::Entry entry(path, ptr);
    Json::Value result(Json::objectValue);
    for (const auto& item : py::reinterpret_borrow<py::dict>(object)) {
      // Own the entry: converting a value may run Python code that alters the dict.
      const py::object key = py::reinterpret_borrow<py::object>(item.first);
      const py::object value = py::reinterpret_borrow<py::object>(item.second);
      Json::Value member = convert(value, path);
      // str gives its UTF-8 text, bytes and bytearray their bytes.
      result[key.cast<std::string>()] = std::move(member);
    }
    return result;
  }
  if (PyList_Check(ptr) || PyTuple_Check(ptr)) {
    ContainerPath::Entry entry(path, ptr);
    Json::Value result(Json::arrayValue);
    for (const auto& element : object) result.append(convert(element, path));
    return result;
  }
  throw std::runtime_error("unsupported Python object in JSON conversion");
}

py::str utf8Text(const char* begin, const char* end) {
  return py::str(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

Json::Value pyObjectToJson(const py::handle& object) {
  ContainerPath path;
  return convert(object, path);
}

py::object jsonToPyObject(const Json::Value& value) {
  if (value.isNull()) return py::none();
  if (value.isBool()) return py::bool_(value.asBool());
  if (value.isInt() || value.isUInt()) return py::int_(value.asInt64());
  if (value.isDouble()) return py::float_(value.asDouble());
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.getString(&begin, &end)) return py::str("");  // a string never assigned
    return utf8Text(begin, end);
  }
  if (value.isArray()) {
    py::list result;
    for (const Json::Value& element : value) result.append(jsonToPyObject(element));
    return std::move(result);
  }
  py::dict result;
  for (auto it = value.begin(); it != value.end(); ++it) {
    py::object member = jsonToPyObject(*it);
    const char* end = nullptr;
    const char* begin = it.memberName(&end);
    result[utf8Text(begin, end)] = std::move(member);
  }
  return std::move(result);
}

}  // namespace controller::python_api
