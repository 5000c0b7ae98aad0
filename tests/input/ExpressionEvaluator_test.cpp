/*
 * Checks the evaluation of arithmetic and logic expressions given as text, as doubles and as ints.
 * The bulk of the cases come from tables in an included file, and the tests loop over them.
 * Failures take two forms: evaluateExpression throws after reporting to the check log and to
 * standard error, while tryEvaluateExpression returns false and stays silent. Tests that look at
 * the log create a scratch directory and then a Checker before they evaluate anything.
 */
#include "input/ExpressionEvaluator.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "core/io/Logs.h"

namespace {

struct ExpressionCase {
  const char* text;
  double expected;
};
struct IntCase {
  const char* text;
  int expected;
};
// The full message expected is the prefix followed directly by the expression text.
struct IntRefusal {
  const char* text;
  const char* prefix;
};

// Expected values computed with Python's math module.
#include "ExpressionCases.inc"

// Runs `call`, expects std::logic_error with `message`, and checks that the
// message went to the check log (open in the current directory) and to
// standard error, each on a line.
template <class Call>
void expectRefused(Call call, const std::string& message) {
  // The log keeps growing over the cases of one test, so the check compares it with its earlier
  // content plus one line.
  const std::string logBefore = testsupport::readFile("check");
  testing::internal::CaptureStderr();
  try {
    call();
    // This failure is not fatal, so the capture is still closed below. A capture left open would
    // break the next call, as GoogleTest allows one at a time.
    ADD_FAILURE() << "no exception; expected: " << message;
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
  EXPECT_EQ(testsupport::readFile("check"), logBefore + message + "\n");
}

}  // namespace

TEST(ExpressionEvaluator, ValuesMatchPythonMath) {
  for (const ExpressionCase& c : kExpressionValues) {
    EXPECT_DOUBLE_EQ(evaluateExpression<double>(c.text), c.expected) << c.text;
  }
}

TEST(ExpressionEvaluator, NonFiniteValuesAreReturnedAsDoubles) {
  EXPECT_EQ(evaluateExpression<double>("1/0"), HUGE_VAL);
  EXPECT_EQ(evaluateExpression<double>("-1/0"), -HUGE_VAL);
  // NaN compares unequal to itself, so it needs isnan where the infinities can be compared
  // directly.
  EXPECT_TRUE(std::isnan(evaluateExpression<double>("sqrt(-1)")));
}

TEST(ExpressionEvaluator, ParseErrorsAreReportedWithTheText) {
  testsupport::ScratchDir scratch;
  // Declared after the scratch directory, so it is destroyed before the directory is.
  utility::Checker checker;
  for (const char* text : kExpressionParseErrors) {
    SCOPED_TRACE(std::string("[") + text + "]");
    expectRefused([&] { evaluateExpression<double>(text); },
                  std::string("Failed to parse expression: ") + text);
  }
  // The text is data, never a format.
  expectRefused([] { evaluateExpression<int>("%s%n+1"); },
                "Failed to parse expression: %s%n+1");
}

TEST(ExpressionEvaluator, IntsAreTruncatedTowardZero) {
  for (const IntCase& c : kExpressionInts) {
    EXPECT_EQ(evaluateExpression<int>(c.text), c.expected) << c.text;
  }
}

TEST(ExpressionEvaluator, IntsRefuseNonFiniteAndOutOfRangeValues) {
  testsupport::ScratchDir scratch;
  utility::Checker checker;
  for (const IntRefusal& c : kExpressionIntRefusals) {
    SCOPED_TRACE(c.text);
    expectRefused([&] { evaluateExpression<int>(c.text); }, std::string(c.prefix) + c.text);
  }
}

TEST(ExpressionEvaluator, WordLogicOperatorsAndTruthLiterals) {
  // "2 and 3" gives 1, not 3: logic results are reduced to 0 or 1. "and" binds tighter than "or",
  // so "1 or 0 and 0" is 1 or (0 and 0) = 1, while the brackets in "(1 or 0) and 0" turn it into
  // 0.
  const ExpressionCase cases[] = {
      {"1 and 0", 0.0},  {"2 and 3", 1.0},    {"0 or 0", 0.0},      {"0 or 7", 1.0},
      {"1 xor 1", 0.0},  {"1 xor 0", 1.0},    {"not(0)", 1.0},      {"not(5)", 0.0},
      {"true", 1.0},     {"false", 0.0},      {"TRUE + 2", 3.0},    {"25 * (1 and not(0))", 25.0},
      {"1 or 0 and 0", 1.0},                  {"(1 or 0) and 0", 0.0},
  };
  for (const ExpressionCase& c : cases) {
    // No case expects -1, so a call that returns true without storing a value is noticed.
    double value = -1.0;
    EXPECT_TRUE(tryEvaluateExpression(c.text, value)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
    EXPECT_EQ(evaluateExpression<double>(c.text), c.expected) << c.text;
  }
  // Function names still win over the operator words they contain.
  EXPECT_EQ(evaluateExpression<double>("round(2.5)"), 3.0);
  // The name ends in the letters of "or"; it must be read whole, not split there.
  EXPECT_EQ(evaluateExpression<double>("floor(2.5)"), 2.0);
}

TEST(ExpressionEvaluator, TryEvaluateReportsNothingOnFailure) {
  testsupport::ScratchDir scratch;
  utility::Checker checker;
  testing::internal::CaptureStderr();
  double value = 7.0;
  // A leading number is not enough: the unit after 25 makes the whole text fail, and the earlier 7
  // must stay in place.
  EXPECT_FALSE(tryEvaluateExpression("25 W/mK", value));
  EXPECT_FALSE(tryEvaluateExpression("pi", value));
  EXPECT_EQ(value, 7.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testsupport::readFile("check"), "");
}
