#include "input/JsonConversion.h"

#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/ExpressionEvaluator.h"
#include "input/InputRefusal.h"

namespace {

const Json::Value kNull;

// Truncated toward zero and held inside the int range, so that a huge real
// such as 1e12 gives a defined value.
int truncateToInt(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= double(INT_MIN)) return INT_MIN;
  if (t >= double(INT_MAX)) return INT_MAX;
  return static_cast<int>(t);
}

// The first number written in the text whose size no double holds ("1e400"
// in "2*1e400"), which the expression parser refuses like a fault of syntax;
// empty when there is none. A number is a run of digits, a point and an
// exponent that does not continue a name.
std::string numberBeyondDouble(const std::string& text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isNamePart = [&](char c) {
    return isDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool starts = isDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && isDigit(text[at + 1]));
    if (!starts) continue;
    if (at > 0 && (isNamePart(text[at - 1]) || text[at - 1] == '.')) continue;
    const char* begin = text.c_str() + at;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(begin, &end);
    if (errno == ERANGE && std::isinf(number)) return std::string(begin, static_cast<std::size_t>(end - begin));
    at += static_cast<std::size_t>(end - begin);
  }
  return "";
}

// A number given as text is an expression that must parse whole: a leading
// number taken from "25 W/mK" or "20*pi" would run a model the user did not
// write.
double evaluatedText(const std::string& where, const std::string& text) {
  if (text.empty()) io::refuseInput(where, "an empty text is no number");
  if (text.size() > longestExpression())
    io::refuseInput(where, "the text has " + std::to_string(text.size()) + " characters; an expression has at most " +
                               std::to_string(longestExpression()));
  double value = 0.0;
  if (!tryEvaluateExpression(text, value)) {
    const std::string beyond = numberBeyondDouble(text);
    if (!beyond.empty())
      io::refuseInput(where, "\"" + text + "\" holds the number " + beyond +
                                 ", which is beyond the range of a double (1.79769e+308 at most in size)");
    io::refuseInput(where, "\"" + text +
                               "\" is neither a number nor an expression that parses whole (an expression "
                               "knows numbers, operators and functions; no names such as pi, no units)");
  }
  return value;
}

// A JSON number as written, as near as the parsed value allows: integers
// exactly, reals in the shortest form that reads back the same.
std::string numberAsWritten(const Json::Value& value) {
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  const double number = value.asDouble();
  char text[64];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, number);
    if (std::strtod(text, nullptr) == number) break;
  }
  return text;
}

// Only a number or a text holding an expression stands for a number: null, a
// boolean, an array or an object read as 0 or as the default would run a
// model the user did not write.
void requireNumberKind(const Json::Value& value, const std::string& where) {
  if (value.isNumeric() || value.isString()) return;
  io::refuseInput(where, std::string("it is ") + io::jsonKindOf(value) + "; it must be a number");
}

}  // namespace

int _json_to_int(const Json::Value& value, int /*fallback*/, const std::string& where) {
  requireNumberKind(value, where);
  // A fraction cut off or a value wrapped into the int range would be
  // another id or count than the one written.
  if (value.isString()) {
    const std::string text = value.asString();
    const double evaluated = evaluatedText(where, text);
    if (!std::isfinite(evaluated))
      io::refuseInput(where, "\"" + text + "\" has no finite value; it must be an integer");
    if (evaluated != std::trunc(evaluated))
      io::refuseInput(where, "\"" + text + "\" is not an integer");
    if (evaluated < double(INT_MIN) || evaluated > double(INT_MAX))
      io::refuseInput(where, "\"" + text + "\" has no value in the int range");
    return static_cast<int>(evaluated);
  }
  if (value.isInt()) return value.asInt();
  const double number = value.asDouble();
  if (!std::isfinite(number))
    io::refuseInput(where, numberAsWritten(value) + " is not finite; it must be an integer");
  // A whole real beyond 64 bits (1e30) is an integer out of range, not a fraction.
  if (number != std::trunc(number))
    io::refuseInput(where, numberAsWritten(value) + " is not an integer");
  io::refuseInput(where, numberAsWritten(value) + " is outside the int range " + std::to_string(INT_MIN) +
                             ".." + std::to_string(INT_MAX));
}

double _json_to_double(const Json::Value& value, double /*fallback*/, const std::string& where) {
  requireNumberKind(value, where);
  if (value.isString()) {
    const std::string text = value.asString();
    const double evaluated = evaluatedText(where, text);
    if (!std::isfinite(evaluated)) io::refuseInput(where, "\"" + text + "\" has no finite value");
    return evaluated;
  }
  const double number = value.asDouble();
  if (!std::isfinite(number)) io::refuseInput(where, numberAsWritten(value) + " is not finite");
  return number;
}

bool _json_has(const Json::Value& object, const char* key) {
  return object.isObject() && object.isMember(key);
}

const Json::Value& _json_member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return kNull;
  const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
  return found != nullptr ? *found : kNull;
}

int _json_to_int(const Json::Value& value, int fallback) {
  if (value.isInt()) return value.asInt();
  if (value.isUInt()) {
    const long long u = static_cast<long long>(value.asUInt());
    return static_cast<int>(u - 4294967296LL);  // 2^31..2^32-1 wrap to negative
  }
  if (value.isNumeric()) return truncateToInt(value.asDouble());
  if (value.isString()) {
    const std::string text = value.asString();
    if (text.empty()) return fallback;
    return evaluateExpression<int>(text);
  }
  return fallback;
}

double _json_to_double(const Json::Value& value, double fallback) {
  if (value.isNumeric()) return value.asDouble();
  if (value.isString()) {
    const std::string text = value.asString();
    if (text.empty()) return fallback;
    return evaluateExpression<double>(text);
  }
  return fallback;
}

void _json_assign_int_if_exists(const Json::Value& object, const char* key, int& target) {
  if (_json_has(object, key)) target = _json_to_int(object[key], target, key);
}

std::vector<int> _json_to_int_vector(const Json::Value& object, const char* key,
                                     const std::string& where) {
  std::vector<int> result;
  const Json::Value& array = _json_member(object, key);
  if (!array.isArray()) return result;
  const std::string at = where.empty() ? std::string(key) : where;
  result.reserve(array.size());
  for (Json::ArrayIndex i = 0; i < array.size(); ++i)
    result.push_back(_json_to_int(array[i], 0, at + "[" + std::to_string(i) + "]"));
  return result;
}

std::string _json_string_or_empty(const Json::Value& object, const char* key) {
  const Json::Value& value = _json_member(object, key);
  if (value.isString()) return value.asString();
  if (value.isInt()) return std::to_string(value.asInt());
  if (value.isUInt()) return std::to_string(value.asUInt());
  if (value.isNumeric()) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value.asDouble());
    return text;
  }
  return std::string();
}
