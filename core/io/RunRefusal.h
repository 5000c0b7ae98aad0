#pragma once
// A run refused for a reason the user can act on: the reason travels with
// the error code, so the command line and the module report the reason
// itself, not only the code.
#include <stdexcept>
#include <string>

namespace utility {

class RunRefusal : public std::runtime_error {
 public:
  RunRefusal(int code, const std::string& reason) : std::runtime_error(reason), errorCode(code) {}
  int code() const { return errorCode; }

 private:
  int errorCode;
};

// Writes the reason to the check log and throws it with the code; the entry
// points write it to standard error. A reason written as a log line (ending
// in a newline) is taken without it.
[[noreturn]] void refuse(int code, const std::string& reason);

}  // namespace utility
