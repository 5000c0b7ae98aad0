#pragma once
// A warning about the input: the run goes on, but the user must see it.
#include <string>

namespace utility {

// Writes "WARNING: " + text and a newline to standard error and to the check
// log, verbatim.
void warn(const std::string& text);

// Writes a formatted text, verbatim, to the check log and standard error: a
// reason the step could not do its work, for the user and the log alike.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace utility
