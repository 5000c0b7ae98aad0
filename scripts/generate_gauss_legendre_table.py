#!/usr/bin/python3
"""Prints the 1- to 12-point Gauss-Legendre points and weights as C++ array
initialisers for core/elements/GaussTables.cpp.

The roots of P_n are found by Newton's method in 50-digit decimal arithmetic
and rounded once to the nearest double, so the committed literals are
correctly rounded. Points ascend; weights are 2 / ((1 - x^2) P_n'(x)^2).
"""
import math
from decimal import Decimal, getcontext

getcontext().prec = 50


def legendre_and_derivative(n, x):
    p_prev, p = Decimal(1), x
    for k in range(2, n + 1):
        p_prev, p = p, ((2 * k - 1) * x * p - (k - 1) * p_prev) / k
    return p, n * (x * p - p_prev) / (x * x - 1)


def rule(n):
    points, weights = [], []
    for i in range(1, n + 1):
        x = Decimal(math.cos(math.pi * (i - 0.25) / (n + 0.5)))
        if n % 2 and i == (n + 1) // 2:
            x = Decimal(0)
        for _ in range(100):
            p, dp = legendre_and_derivative(n, x)
            step = p / dp
            x -= step
            if abs(step) < Decimal(10) ** -45:
                break
        _, dp = legendre_and_derivative(n, x)
        points.append(-x)
        weights.append(2 / ((1 - x * x) * dp * dp))
    # Mirror the lower half so the rule is exactly symmetric and the middle
    # point of an odd rule is exactly 0.
    for i in range(n // 2):
        points[n - 1 - i] = -points[i]
        weights[n - 1 - i] = weights[i]
    if n % 2:
        points[n // 2] = Decimal(0)
    return points, weights


def literal(value):
    v = float(value)
    return "0.0" if v == 0 else repr(v)


for n in range(1, 13):
    points, weights = rule(n)
    print("const double GaussTables::p%d[%d] = {%s};" % (n, n, ", ".join(literal(x) for x in points)))
    print("const double GaussTables::w%d[%d] = {%s};" % (n, n, ", ".join(literal(w) for w in weights)))
