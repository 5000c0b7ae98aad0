/*
 * Sends one warning line to the check log and to standard error.
 */
#include "core/Warning.h"

#include <cstdio>

#include "core/Logs.h"

namespace utility {

void warn(const std::string& text) {
  const std::string line = "WARNING: " + text + "\n";
  // Passing the line as an argument keeps percent signs in it literal.
  Checker::writeCheck("%s", line.c_str());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace utility
