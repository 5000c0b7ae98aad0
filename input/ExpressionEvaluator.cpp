#include "input/ExpressionEvaluator.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "core/io/Error.h"
#include "core/io/Logs.h"

namespace {

// The function set accepted in expressions. muParser's own set differs (it
// has ln, rint, sign and the constants _pi and _e, and lacks most of the
// ones below), so it is replaced as a whole.
namespace fn {

const double kPi = 3.14159265358979323846;

double sgn(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }
double frac(double x) { return x - std::trunc(x); }
double cot(double x) { return 1.0 / std::tan(x); }
double sec(double x) { return 1.0 / std::cos(x); }
double csc(double x) { return 1.0 / std::sin(x); }
double sinc(double x) { return std::fabs(x) > 1e-300 ? std::sin(x) / x : 1.0; }
double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double deg2rad(double x) { return x * (kPi / 180.0); }
double rad2deg(double x) { return x * (180.0 / kPi); }
double deg2grad(double x) { return x * (10.0 / 9.0); }
double grad2deg(double x) { return x * (9.0 / 10.0); }
double logn(double x, double n) { return std::log(x) / std::log(n); }

// The real n-th root; odd integral roots of negative numbers included.
double root(double x, double n) {
  if (x < 0.0 && n == std::trunc(n) && std::fmod(n, 2.0) != 0.0) return -std::pow(-x, 1.0 / n);
  return std::pow(x, 1.0 / n);
}

// x rounded to n decimals (n from 0 to 16), halves away from zero.
double roundn(double x, double n) {
  const double p10 = std::pow(10.0, std::clamp(std::floor(n), 0.0, 16.0));
  return x < 0.0 ? std::ceil(x * p10 - 0.5) / p10 : std::floor(x * p10 + 0.5) / p10;
}

double clamp(double lo, double x, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Outside [lo, hi] x stays; inside it snaps to the nearer bound.
double iclamp(double lo, double x, double hi) {
  if (x <= lo || x >= hi) return x;
  return (x - lo) < (hi - x) ? lo : hi;
}

double inrange(double lo, double x, double hi) { return (lo <= x && x <= hi) ? 1.0 : 0.0; }

double sum(const double* v, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s;
}
double mul(const double* v, int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= v[i];
  return p;
}
double avg(const double* v, int n) { return sum(v, n) / n; }
double min(const double* v, int n) { return *std::min_element(v, v + n); }
double max(const double* v, int n) { return *std::max_element(v, v + n); }

double abs(double x) { return std::fabs(x); }
double acos(double x) { return std::acos(x); }
double acosh(double x) { return std::acosh(x); }
double asin(double x) { return std::asin(x); }
double asinh(double x) { return std::asinh(x); }
double atan(double x) { return std::atan(x); }
double atanh(double x) { return std::atanh(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double ceil(double x) { return std::ceil(x); }
double cos(double x) { return std::cos(x); }
double cosh(double x) { return std::cosh(x); }
double erf(double x) { return std::erf(x); }
double erfc(double x) { return std::erfc(x); }
double exp(double x) { return std::exp(x); }
double expm1(double x) { return std::expm1(x); }
double floor(double x) { return std::floor(x); }
double hypot(double x, double y) { return std::hypot(x, y); }
double log(double x) { return std::log(x); }
double log10(double x) { return std::log10(x); }
double log1p(double x) { return std::log1p(x); }
double log2(double x) { return std::log2(x); }
double mod(double x, double y) { return std::fmod(x, y); }
double pow(double x, double y) { return std::pow(x, y); }
double round(double x) { return std::round(x); }  // halves away from zero
double sin(double x) { return std::sin(x); }
double sinh(double x) { return std::sinh(x); }
double sqrt(double x) { return std::sqrt(x); }
double tan(double x) { return std::tan(x); }
double tanh(double x) { return std::tanh(x); }
double trunc(double x) { return std::trunc(x); }

// Logic on numbers: any non-zero value is true; results are 1 or 0.
double logicalAnd(double x, double y) { return (x != 0.0 && y != 0.0) ? 1.0 : 0.0; }
double logicalOr(double x, double y) { return (x != 0.0 || y != 0.0) ? 1.0 : 0.0; }
double logicalXor(double x, double y) { return ((x != 0.0) != (y != 0.0)) ? 1.0 : 0.0; }
double logicalNot(double x) { return x == 0.0 ? 1.0 : 0.0; }

}  // namespace fn

void defineFunctions(mu::Parser& parser) {
  parser.ClearFun();
  parser.ClearConst();
  parser.DefineOprt("%", fn::mod, mu::prMUL_DIV, mu::oaLEFT, true);
  // The word forms of the logic operators and the two truth literals.
  parser.DefineOprt("and", fn::logicalAnd, mu::prLAND, mu::oaLEFT, true);
  parser.DefineOprt("or", fn::logicalOr, mu::prLOR, mu::oaLEFT, true);
  parser.DefineOprt("xor", fn::logicalXor, mu::prLOR, mu::oaLEFT, true);
  parser.DefineFun("not", fn::logicalNot);
  parser.DefineConst("true", 1.0);
  parser.DefineConst("false", 0.0);

  parser.DefineFun("abs", fn::abs);
  parser.DefineFun("acos", fn::acos);
  parser.DefineFun("acosh", fn::acosh);
  parser.DefineFun("asin", fn::asin);
  parser.DefineFun("asinh", fn::asinh);
  parser.DefineFun("atan", fn::atan);
  parser.DefineFun("atanh", fn::atanh);
  parser.DefineFun("atan2", fn::atan2);
  parser.DefineFun("avg", fn::avg);
  parser.DefineFun("ceil", fn::ceil);
  parser.DefineFun("clamp", fn::clamp);
  parser.DefineFun("cos", fn::cos);
  parser.DefineFun("cosh", fn::cosh);
  parser.DefineFun("cot", fn::cot);
  parser.DefineFun("csc", fn::csc);
  parser.DefineFun("deg2grad", fn::deg2grad);
  parser.DefineFun("deg2rad", fn::deg2rad);
  parser.DefineFun("erf", fn::erf);
  parser.DefineFun("erfc", fn::erfc);
  parser.DefineFun("exp", fn::exp);
  parser.DefineFun("expm1", fn::expm1);
  parser.DefineFun("floor", fn::floor);
  parser.DefineFun("frac", fn::frac);
  parser.DefineFun("grad2deg", fn::grad2deg);
  parser.DefineFun("hypot", fn::hypot);
  parser.DefineFun("iclamp", fn::iclamp);
  parser.DefineFun("inrange", fn::inrange);
  parser.DefineFun("log", fn::log);
  parser.DefineFun("log10", fn::log10);
  parser.DefineFun("log1p", fn::log1p);
  parser.DefineFun("log2", fn::log2);
  parser.DefineFun("logn", fn::logn);
  parser.DefineFun("max", fn::max);
  parser.DefineFun("min", fn::min);
  parser.DefineFun("mod", fn::mod);
  parser.DefineFun("mul", fn::mul);
  parser.DefineFun("ncdf", fn::ncdf);
  parser.DefineFun("pow", fn::pow);
  parser.DefineFun("rad2deg", fn::rad2deg);
  parser.DefineFun("root", fn::root);
  parser.DefineFun("round", fn::round);
  parser.DefineFun("roundn", fn::roundn);
  parser.DefineFun("sec", fn::sec);
  parser.DefineFun("sgn", fn::sgn);
  parser.DefineFun("sin", fn::sin);
  parser.DefineFun("sinc", fn::sinc);
  parser.DefineFun("sinh", fn::sinh);
  parser.DefineFun("sqrt", fn::sqrt);
  parser.DefineFun("sum", fn::sum);
  parser.DefineFun("tan", fn::tan);
  parser.DefineFun("tanh", fn::tanh);
  parser.DefineFun("trunc", fn::trunc);
}

// Writes the message to the check log and standard error (as data, never as
// a format) and throws it.
[[noreturn]] void refuse(const std::string& message) {
  utility::Checker::writeCheck("%s\n", message.c_str());
  utility::Error::printError("%s\n", message.c_str());
  throw std::logic_error(message);
}

}  // namespace

std::size_t longestExpression() { return static_cast<std::size_t>(mu::MaxLenExpression) - 1; }

bool tryEvaluateExpression(const std::string& text, double& value) {
  // Function names are matched in any letter case; nothing else in the
  // syntax depends on case (the exponent letter is e or E either way).
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  try {
    mu::Parser parser;
    defineFunctions(parser);
    parser.SetExpr(lowered);
    const double result = parser.Eval();
    // A comma list such as "1,2" is several results, not one value.
    if (parser.GetNumResults() != 1) return false;
    value = result;
    return true;
  } catch (const mu::ParserError&) {
    return false;
  }
}

template <>
double evaluateExpression<double>(const std::string& text) {
  double value = 0.0;
  if (!tryEvaluateExpression(text, value)) refuse("Failed to parse expression: " + text);
  return value;
}

template <>
int evaluateExpression<int>(const std::string& text) {
  const double value = std::trunc(evaluateExpression<double>(text));
  if (!std::isfinite(value)) refuse("Expression value is not finite: " + text);
  if (value < double(INT_MIN) || value > double(INT_MAX)) {
    refuse("Expression value is out of the int range: " + text);
  }
  return static_cast<int>(value);
}
