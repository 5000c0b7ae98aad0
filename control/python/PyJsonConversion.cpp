#include "control/python/PyJsonConversion.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <limits>
#include <unordered_map>

#include "core/io/Error.h"
#include "input/DocumentNesting.h"

namespace py = pybind11;

namespace controller::python_api {

namespace {

// The containers on the path from the root to the value being converted,
// each with its path. Seeing one again means the structure contains itself,
// which would recurse without end; a container shared by two siblings is
// fine. The depth is bounded as a document file's is.
class ContainerPath {
 public:
  class Entry {
   public:
    Entry(ContainerPath& path, PyObject* container, const std::string& at) : path(path), container(container) {
      const auto opened = path.open.emplace(container, at);
      if (!opened.second) {
        const std::string& outer = opened.first->second;
        throw NotJsonDocument("ERROR: " + shownPath(at) + ": this " + Py_TYPE(container)->tp_name + " is the one at " +
                              shownPath(outer) + ", which contains it: a document cannot contain itself");
      }
    }
    ~Entry() { path.open.erase(container); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ContainerPath& path;
    PyObject* container;
  };

  // The level of a value whose containers are open: the root is level 1.
  int level() const { return static_cast<int>(open.size()) + 1; }

  static std::string shownPath(const std::string& at) { return at.empty() ? "the document's root" : at; }

 private:
  std::unordered_map<PyObject*, std::string> open;
};

// An int as JSON keeps it: within 64 bits as the integer, beyond them as
// the real a JSON text of its digits reads as, so that the reader judges it
// where it stands (an id beyond the int range, a large real).
Json::Value integer(const py::handle& object) {
  PyObject* ptr = object.ptr();
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(ptr, &overflow);
  if (overflow == 0) {
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return Json::Value(static_cast<Json::Int64>(value));
  }
  if (overflow > 0) {
    const unsigned long long unsignedValue = PyLong_AsUnsignedLongLong(ptr);
    if (!PyErr_Occurred()) return Json::Value(static_cast<Json::UInt64>(unsignedValue));
    PyErr_Clear();
  }
  const double real = PyLong_AsDouble(ptr);
  if (real == -1.0 && PyErr_Occurred()) {
    // Beyond any double: its digits read as an infinite real, which the
    // run refuses naming where it stands.
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    return Json::Value(overflow > 0 ? std::numeric_limits<double>::infinity()
                                    : -std::numeric_limits<double>::infinity());
  }
  return Json::Value(real);
}

// The name of a member: a text (str, or bytes as they are); any other key
// is refused naming where it stands.
bool isText(const py::handle& key) {
  PyObject* ptr = key.ptr();
  return PyUnicode_Check(ptr) || PyBytes_Check(ptr) || PyByteArray_Check(ptr);
}

std::string memberName(const py::handle& key, const std::string& at) {
  PyObject* ptr = key.ptr();
  if (isText(key)) return key.cast<std::string>();
  throw NotJsonDocument("ERROR: " + (at.empty() ? std::string() : at + ": ") + "the member name " + py::repr(key).cast<std::string>() + " is " +
                    Py_TYPE(ptr)->tp_name + "; a member name is a text");
}

std::string memberPath(const std::string& at, const std::string& name) { return at.empty() ? name : at + "/" + name; }

Json::Value convert(const py::handle& object, ContainerPath& path, const std::string& at, const std::string& name) {
  PyObject* ptr = object.ptr();
  if (path.level() > io::kMaxDocumentNesting)
    throw NotJsonDocument("ERROR: " + name + " nests objects and arrays deeper than the " +
                          std::to_string(io::kMaxDocumentNesting) + " levels a document may have");
  if (object.is_none()) return Json::Value(Json::nullValue);
  // bool first: it is an int subclass but must not become 1 or 0.
  if (PyBool_Check(ptr)) return Json::Value(ptr == Py_True);
  if (PyLong_Check(ptr)) return integer(object);
  if (PyFloat_Check(ptr)) return Json::Value(PyFloat_AsDouble(ptr));
  if (PyUnicode_Check(ptr)) return Json::Value(object.cast<std::string>());
  if (PyDict_Check(ptr)) {
    ContainerPath::Entry entry(path, ptr, at);
    Json::Value result(Json::objectValue);
    for (const auto& item : py::reinterpret_borrow<py::dict>(object)) {
      // Own the entry: converting a value may run Python code that alters the dict.
      const py::object key = py::reinterpret_borrow<py::object>(item.first);
      const py::object value = py::reinterpret_borrow<py::object>(item.second);
      // The value first, then its name: str gives its UTF-8 text, bytes and
      // bytearray their bytes.
      const bool text = isText(key);
      Json::Value member =
          convert(value, path, memberPath(at, text ? key.cast<std::string>() : py::repr(key).cast<std::string>()), name);
      result[memberName(key, at)] = std::move(member);
    }
    return result;
  }
  if (PyList_Check(ptr) || PyTuple_Check(ptr)) {
    ContainerPath::Entry entry(path, ptr, at);
    Json::Value result(Json::arrayValue);
    Json::ArrayIndex index = 0;
    for (const auto& element : object)
      result.append(convert(element, path, at + "[" + std::to_string(index++) + "]", name));
    return result;
  }
  throw std::runtime_error("unsupported Python object in JSON conversion");
}

py::str utf8Text(const char* begin, const char* end) {
  return py::str(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

Json::Value pyObjectToJson(const py::handle& object, const std::string& at) {
  ContainerPath path;
  return convert(object, path, at, at.empty() ? "the input document" : at);
}

namespace {

std::string nonFiniteAt(const Json::Value& value, const std::string& at) {
  if (value.isDouble() && !std::isfinite(value.asDouble())) {
    const double x = value.asDouble();
    const char* shown = std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf";
    return "ERROR: " + at + ": it is " + shown + "; it must be a finite number";
  }
  if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
      std::string reason = nonFiniteAt(value[i], at + "[" + std::to_string(i) + "]");
      if (!reason.empty()) return reason;
    }
  }
  if (value.isObject()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string reason = nonFiniteAt(*it, memberPath(at, it.name()));
      if (!reason.empty()) return reason;
    }
  }
  return "";
}

}  // namespace

std::string nonFiniteNumber(const Json::Value& document) { return nonFiniteAt(document, ""); }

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

py::dict refusedInputRecord(const std::string& reason) {
  utility::Error::printError("%s\n", reason.c_str());
  py::dict result;
  result["success"] = false;
  result["error_code"] = static_cast<int>(utility::Error::INPUT_ERROR);
  result["message"] = reason;
  return result;
}

}  // namespace controller::python_api
