#pragma once
// Constant expressions written where the input document expects a number,
// such as "2*1e-3" or "sqrt(2)/2": numbers, the operators + - * / % ^,
// parentheses, the built-in functions (abs, sqrt, sin, min, max, pow,
// floor, clamp, erf, ...; names in any letter case), the logic operators
// and, or, xor, not(...) and the literals true and false. No variables and
// no other named constants: "pi" or any other unknown name is a parse error.
//
// A text that does not parse writes "Failed to parse expression: " + text to
// the check log and to standard error and throws std::logic_error with that
// message. Nothing is kept between calls.
#include <cstddef>
#include <string>

// The most characters an expression may have: the parser takes no longer
// text.
std::size_t longestExpression();

// The value of text in value and true; false (and nothing written
// anywhere) when the text does not parse.
bool tryEvaluateExpression(const std::string& text, double& value);

template <class T>
T evaluateExpression(const std::string& text);

// The value as computed; it may be infinite or NaN (1/0, sqrt(-1)).
template <>
double evaluateExpression<double>(const std::string& text);

// The value truncated toward zero. A value that is not finite, or whose
// truncation does not fit an int, is refused like a parse error (check log,
// standard error, std::logic_error) with the message
// "Expression value is not finite: " + text or
// "Expression value is out of the int range: " + text.
template <>
int evaluateExpression<int>(const std::string& text);
