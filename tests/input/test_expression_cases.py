"""The expected values of the expression tests are the generator's output."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def test_expression_table_is_current():
    spec = importlib.util.spec_from_file_location(
        "expression_cases", os.path.join(HERE, "expression_cases.py"))
    cases = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(cases)
    with open(os.path.join(HERE, "ExpressionCases.inc")) as committed:
        assert committed.read() == cases.render(), \
            "run tests/input/expression_cases.py to regenerate ExpressionCases.inc"
