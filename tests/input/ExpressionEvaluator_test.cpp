#include "input/ExpressionEvaluator.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "core/Logs.h"

namespace {

struct ExpressionCase {
  const char* text;
  double expected;
};
struct IntCase {
  const char* text;
  int expected;
};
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
  const std::string logBefore = testsupport::readFile("check");
  testing::internal::CaptureStderr();
  try {
    call();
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
  EXPECT_TRUE(std::isnan(evaluateExpression<double>("sqrt(-1)")));
}

TEST(ExpressionEvaluator, ParseErrorsAreReportedWithTheText) {
  testsupport::ScratchDir scratch;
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
