#pragma once
// Conversion between Python objects and JSON values, used by the module's
// bindings while the interpreter lock is held.
#include <json/json.h>
#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

namespace controller::python_api {

// A Python object that is no document, named where it stands: a dict key
// that is no text ("ERROR: <at>/<path>: the member name 1 is int; a member
// name is a text"), a dict or list that contains itself, nesting deeper than
// a document may. The bindings turn it into a refused record.
class NotJsonDocument : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// None, bool, int, float, str, dict, list and tuple (and their subclasses)
// become JSON; anything else raises RuntimeError "unsupported Python object in
// JSON conversion". An int within 64 bits (signed or unsigned) stays an
// integer, a larger one becomes the real its digits read as (infinite beyond
// any double, which nonFiniteNumber names). A dict key that is neither text
// nor bytes, a list or dict that contains itself (named by the path where
// the loop closes) and a value below the levels io::kMaxDocumentNesting
// allows throw NotJsonDocument; text that is not encodable as UTF-8 raises
// pybind11's cast error.
Json::Value pyObjectToJson(const pybind11::handle& object, const std::string& at = "");

// The refusal of the first real that is not finite (float('nan'),
// float('inf')), by its path in the document: "ERROR: <path>: it is nan; it
// must be a finite number"; empty when every number is finite. A JSON text
// has no such number, so it is named before the document is written.
std::string nonFiniteNumber(const Json::Value& document);

// Any JSON value as a Python object: whole numbers in -2^31 .. 2^32-1 (also
// reals without a fraction) become int, other numbers float; objects become
// dicts in member order. A string that is not UTF-8 raises UnicodeDecodeError.
pybind11::object jsonToPyObject(const Json::Value& value);

// The failed record of a document refused before it runs: an input error,
// its reason on standard error as a run's is.
pybind11::dict refusedInputRecord(const std::string& reason);

}  // namespace controller::python_api
