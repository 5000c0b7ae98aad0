/*
 * Sends messages to the check log and to standard error, where report() text can be held back by a
 * capture. Captures form a stack through their outer pointers, so they must end in the reverse
 * order of their creation.
 */
#include "core/io/Warning.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/io/Error.h"
#include "core/io/Logs.h"

namespace utility {

namespace {
ReportCapture* activeCapture = nullptr;
}  // namespace

ReportCapture::ReportCapture() : outer(activeCapture) { activeCapture = this; }

ReportCapture::~ReportCapture() {
  activeCapture = outer;
  if (held.empty()) return;
  if (outer != nullptr) {
    // An inner capture passes its untaken text outward, so the enclosing step can still take it as
    // its reason.
    outer->held += held;
    return;
  }
  std::fputs(held.c_str(), stderr);
  std::fflush(stderr);
}

std::string ReportCapture::take() {
  std::string text;
  text.swap(held);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void warn(const std::string& text) {
  const std::string line = "WARNING: " + text + "\n";
  Checker::writeCheck("%s", line.c_str());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list sizing;
  va_copy(sizing, args);
  // Measuring consumes an argument list, so it runs on a copy and leaves args for the real
  // formatting.
  const int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  Checker::printCheck("%s", text.data());
  if (activeCapture != nullptr)
    activeCapture->held += text.data();
  else
    Error::printError("%s", text.data());
}

}  // namespace utility
