#pragma once
// Conversions of input members to the plain values of the configuration
// record. A number may be a JSON number or an expression string ("2*1e-3",
// "sqrt(2)/2"). The two-argument conversions give the caller's fallback for a
// member of an unsuitable type (null, boolean, array, object, empty string)
// and throw only for an expression that does not parse, or whose value cannot
// be an int where an int is wanted (std::logic_error, after the message has
// gone to the check log and standard error); the readers of the document use
// the checked conversions that take "where" instead.
#include <json/json.h>

#include <string>
#include <vector>

// A signed 32-bit integer (or integral real) as is; 2^31..2^32-1 modulo 2^32;
// any other number truncated toward zero and clamped to the int range; a
// non-empty string evaluated and truncated; otherwise the fallback.
int _json_to_int(const Json::Value& value, int fallback);

// Any number as a double; a non-empty string evaluated; otherwise the
// fallback.
double _json_to_double(const Json::Value& value, double fallback);

// The checked readers every reader of the document uses, for a value whose
// place in the document is known (its key or path, "where"); the fallback is
// not used. A value is taken only when it is a JSON number or a text holding
// an expression that parses whole, and its value is finite; an int, besides,
// only when that value is an integer within the int range. Anything else ends
// the run (input error) with "ERROR: " + where + ": " + the reason, which
// names the JSON type found (null, a boolean, an array, an object) or the
// value as written.
int _json_to_int(const Json::Value& value, int fallback, const std::string& where);
double _json_to_double(const Json::Value& value, double fallback, const std::string& where);

// target = _json_to_int(object[key], target, key) when key is a member.
void _json_assign_int_if_exists(const Json::Value& object, const char* key, int& target);

// The array member key, each element _json_to_int(element, 0, where + "[i]")
// (where is the key itself when not given); empty when the member is absent
// or not an array.
std::vector<int> _json_to_int_vector(const Json::Value& object, const char* key,
                                     const std::string& where = std::string());

// The member as text: a string unchanged, a 32-bit integer in decimal, any
// other number in %g notation; empty when absent or of another type.
std::string _json_string_or_empty(const Json::Value& object, const char* key);

// Member lookups that treat a value which is not an object as having no
// members (JsonCpp raises a logic error instead).
bool _json_has(const Json::Value& object, const char* key);
const Json::Value& _json_member(const Json::Value& object, const char* key);
