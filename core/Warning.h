#pragma once
// A warning about the input: the run goes on, but the user must see it.
#include <string>

namespace utility {

// Writes "WARNING: " + text and a newline to standard error and to the check
// log, verbatim.
void warn(const std::string& text);

}  // namespace utility
