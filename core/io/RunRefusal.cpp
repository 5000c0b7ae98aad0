/*
 * Logs the reason as an argument, so percent signs in it stay text, and then throws it.
 */
#include "core/io/RunRefusal.h"

#include "core/io/Logs.h"

namespace utility {

void refuse(int code, const std::string& reason) {
  const std::string text =
      !reason.empty() && reason.back() == '\n' ? reason.substr(0, reason.size() - 1) : reason;
  Checker::writeCheck("%s\n", text.c_str());
  throw RunRefusal(code, text);
}

}  // namespace utility
