#!/usr/bin/python3
"""Writes ExpressionCases.inc, the expected values of the expression tests.

Each expected value is computed here with Python's math module, independently
of the C++ evaluator. Run `python3 tests/input/expression_cases.py` after
changing a case; test_expression_cases.py checks that the file is current.
"""
import math
import os
import sys

# Helpers for the functions Python's math lacks, from their definitions.
def sgn(x):
    return 1.0 if x > 0 else (-1.0 if x < 0 else 0.0)

def round_half_away(x):
    return math.copysign(math.floor(abs(x) + 0.5), x)

def clamp(lo, x, hi):
    return lo if x < lo else (hi if x > hi else x)

# (expression text, expected value)
VALUES = [
    # precedence, associativity, unary signs, number forms
    ("1+2*3", 1 + 2 * 3),
    ("(1+2)*3", (1 + 2) * 3),
    ("1 - 2 - 3", 1 - 2 - 3),
    ("2/4/8", 2 / 4 / 8),
    ("10/4", 10 / 4),
    ("2^10", 2 ** 10),
    ("2^3^2", 2 ** 3 ** 2),
    ("2 ^ 3 ^ 0.5", 2 ** 3 ** 0.5),
    ("-2^2", -2 ** 2),
    ("2^-1", 2 ** -1),
    ("-2^-2", -2 ** -2),
    ("2*-2^2", 2 * -2 ** 2),
    ("-3*-2", -3 * -2),
    ("2--2", 2 - -2),
    ("-(-2)", -(-2)),
    ("+3-1", +3 - 1),
    ("-sin(1)^2", -math.sin(1) ** 2),
    ("7%3", math.fmod(7, 3)),
    ("-7%3", math.fmod(-7, 3)),
    ("7.5%-2", math.fmod(7.5, -2)),
    ("2*3%4", math.fmod(2 * 3, 4)),
    ("2+7%4*3", 2 + math.fmod(7, 4) * 3),
    ("2^3%5", math.fmod(2 ** 3, 5)),
    ("2*1e-3", 2 * 1e-3),
    ("1E3+.5+5.", 1e3 + 0.5 + 5.0),
    ("  3 * ( 2 + 1 )  ", 3 * (2 + 1)),
    ("sqrt(2)/2", math.sqrt(2) / 2),
    ("max(1, min(5, 3)) + abs(-2)^2", max(1, min(5, 3)) + abs(-2) ** 2),
    # function names in any letter case
    ("SQRT(16)", 4.0),
    ("Floor(2.5)", 2.0),
    ("DEG2RAD(180)", math.radians(180)),
    # the functions
    ("abs(-2.5)", abs(-2.5)),
    ("sqrt(10)", math.sqrt(10)),
    ("exp(1.5)", math.exp(1.5)),
    ("expm1(1e-10)", math.expm1(1e-10)),
    ("log(10)", math.log(10)),
    ("log10(2)", math.log10(2)),
    ("log2(10)", math.log2(10)),
    ("log1p(1e-10)", math.log1p(1e-10)),
    ("logn(8, 2)", math.log(8) / math.log(2)),
    ("pow(2, 0.5)", math.pow(2, 0.5)),
    ("pow(-8, 3)", math.pow(-8, 3)),
    ("root(27, 3)", 27 ** (1 / 3)),
    ("root(-8, 3)", -(8 ** (1 / 3))),
    ("sin(0.7)", math.sin(0.7)),
    ("cos(0.7)", math.cos(0.7)),
    ("tan(0.7)", math.tan(0.7)),
    ("cot(0.7)", 1 / math.tan(0.7)),
    ("sec(0.7)", 1 / math.cos(0.7)),
    ("csc(0.7)", 1 / math.sin(0.7)),
    ("asin(0.3)", math.asin(0.3)),
    ("acos(0.3)", math.acos(0.3)),
    ("atan(0.3)", math.atan(0.3)),
    ("atan2(1, -1)", math.atan2(1, -1)),
    ("atan2(-2, 0.5)", math.atan2(-2, 0.5)),
    ("sinh(0.7)", math.sinh(0.7)),
    ("cosh(0.7)", math.cosh(0.7)),
    ("tanh(0.7)", math.tanh(0.7)),
    ("asinh(0.7)", math.asinh(0.7)),
    ("acosh(1.7)", math.acosh(1.7)),
    ("atanh(0.7)", math.atanh(0.7)),
    ("sinc(0.5)", math.sin(0.5) / 0.5),
    ("sinc(0)", 1.0),
    ("hypot(3, 4)", math.hypot(3, 4)),
    ("hypot(-1e200, 1e200)", math.hypot(-1e200, 1e200)),
    ("deg2rad(90)", math.radians(90)),
    ("rad2deg(1)", math.degrees(1)),
    ("deg2grad(90)", 90 * 400 / 360),
    ("grad2deg(100)", 100 * 360 / 400),
    ("erf(0.5)", math.erf(0.5)),
    ("erfc(0.5)", math.erfc(0.5)),
    ("ncdf(0.3)", 0.5 * math.erfc(-0.3 / math.sqrt(2))),
    ("floor(-2.5)", math.floor(-2.5)),
    ("ceil(-2.5)", math.ceil(-2.5)),
    ("round(2.5)", round_half_away(2.5)),
    ("round(-2.5)", round_half_away(-2.5)),
    ("round(1.4999)", round_half_away(1.4999)),
    ("roundn(1.23456, 2)", 1.23),
    ("roundn(-1.235, 1)", -1.2),
    ("trunc(-2.7)", math.trunc(-2.7)),
    ("trunc(2.7)", math.trunc(2.7)),
    ("frac(-2.75)", -2.75 - math.trunc(-2.75)),
    ("frac(3.25)", 3.25 - math.trunc(3.25)),
    ("sgn(-3)", sgn(-3)),
    ("sgn(0)", sgn(0)),
    ("sgn(4.2)", sgn(4.2)),
    ("clamp(0, 5, 3)", clamp(0, 5, 3)),
    ("clamp(0, -1, 3)", clamp(0, -1, 3)),
    ("clamp(0, 2, 3)", clamp(0, 2, 3)),
    ("iclamp(0, 1, 3)", 0.0),
    ("iclamp(0, 2.5, 3)", 3.0),
    ("iclamp(0, 4, 3)", 4.0),
    ("inrange(0, 1, 2)", 1.0),
    ("inrange(0, 3, 2)", 0.0),
    ("mod(-7, 3)", math.fmod(-7, 3)),
    ("min(3, 1, 2)", min(3, 1, 2)),
    ("max(3, 1, 2)", max(3, 1, 2)),
    ("sum(1, 2, 3.5)", math.fsum([1, 2, 3.5])),
    ("avg(1, 2, 4)", (1 + 2 + 4) / 3),
    ("mul(2, 3, 4)", 2 * 3 * 4),
]

# Texts that must fail to parse: named constants, unknown names, empty text,
# trailing garbage, unbalanced parentheses, syntax ExprTk does not have.
PARSE_ERRORS = [
    "pi", "PI", "pi/2", "e", "_pi", "_e", "inf", "nan", "x+1", "foo(1)",
    "", "   ", "1 2", "2)", "(2", "1+", "3*", "2**3", "1,2", "sqrt(", "sqrt()",
    "sqrt(2", "2 sqrt(4)", "1e", "ln(2)", "rint(2.5)",
]

# (text, expected int) for the conversion to int, truncated toward zero.
INTS = [
    ("7", 7), ("7.9", 7), ("-7.9", -7), ("3*2.5", 7),
    ("2^31-1", 2 ** 31 - 1), ("-2^31", -2 ** 31), ("-0.5", 0),
]

# (text, message prefix) for values the int conversion refuses.
INT_REFUSALS = [
    ("1/0", "Expression value is not finite: "),
    ("-1/0", "Expression value is not finite: "),
    ("0/0", "Expression value is not finite: "),
    ("sqrt(-1)", "Expression value is not finite: "),
    ("2^31", "Expression value is out of the int range: "),
    ("-2^31-1", "Expression value is out of the int range: "),
    ("1e12", "Expression value is out of the int range: "),
]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render():
    lines = ["// Generated by tests/input/expression_cases.py; do not edit.", ""]
    lines.append("const ExpressionCase kExpressionValues[] = {")
    for text, value in VALUES:
        value = float(value)
        assert math.isfinite(value), text
        lines.append("    {%s, %s}," % (c_string(text), repr(value)))
    lines.append("};")
    lines.append("")
    lines.append("const char* const kExpressionParseErrors[] = {")
    for text in PARSE_ERRORS:
        lines.append("    %s," % c_string(text))
    lines.append("};")
    lines.append("")
    lines.append("const IntCase kExpressionInts[] = {")
    for text, value in INTS:
        assert -2 ** 31 <= value < 2 ** 31
        literal = "INT_MIN" if value == -2 ** 31 else str(value)
        lines.append("    {%s, %s}," % (c_string(text), literal))
    lines.append("};")
    lines.append("")
    lines.append("const IntRefusal kExpressionIntRefusals[] = {")
    for text, prefix in INT_REFUSALS:
        lines.append("    {%s, %s}," % (c_string(text), c_string(prefix)))
    lines.append("};")
    return "\n".join(lines) + "\n"


TARGET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ExpressionCases.inc")

if __name__ == "__main__":
    with open(TARGET, "w") as out:
        out.write(render())
    sys.stdout.write("wrote %s\n" % TARGET)
