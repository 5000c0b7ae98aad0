// Expressions of the input document.
#include <string>

#include "FuzzSupport.h"
#include "input/ExpressionEvaluator.h"

// Each evaluation has its own refusalIsFine, so a text refused as a double is still tried as an
// int.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzzsupport::refusalIsFine([&] { evaluateExpression<double>(text); });
  fuzzsupport::refusalIsFine([&] { evaluateExpression<int>(text); });
  return 0;
}
