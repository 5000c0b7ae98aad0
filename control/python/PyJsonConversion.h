#pragma once
// Conversion between Python objects and JSON values, used by the module's
// bindings while the interpreter lock is held.
#include <json/json.h>
#include <pybind11/pybind11.h>

namespace controller::python_api {

// None, bool, int, float, str, dict, list and tuple (and their subclasses)
// become JSON; anything else raises RuntimeError "unsupported Python object in
// JSON conversion". An int outside 64 bits, a dict key that is neither text
// nor bytes, or text that is not encodable as UTF-8 raises pybind11's cast
// error. A list or dict that contains itself raises ValueError "circular
// reference in JSON conversion"; nesting deeper than kMaxJsonNesting raises
// RecursionError "maximum nesting depth exceeded in JSON conversion".
Json::Value pyObjectToJson(const pybind11::handle& object);

// Any JSON value as a Python object: whole numbers in -2^31 .. 2^32-1 (also
// reals without a fraction) become int, other numbers float; objects become
// dicts in member order. A string that is not UTF-8 raises UnicodeDecodeError.
pybind11::object jsonToPyObject(const Json::Value& value);

// Deep enough for any input document, shallow enough that neither the
// recursion here nor JsonCpp's reader (which stops at 1000 levels) gives out.
constexpr int kMaxJsonNesting = 512;

}  // namespace controller::python_api
