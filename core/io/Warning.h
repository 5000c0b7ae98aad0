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

// While one lives, report() still writes the check log but holds its text
// back from standard error: a step that fails hands the held text to the
// run's failure as its reason, which the entry point prints once; when the
// capture ends untaken (the step went on), the text goes to standard error.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;
  // The text held so far, without its last newline; nothing is released later.
  std::string take();

 private:
  friend void report(const char* format, ...);
  std::string held;
  ReportCapture* outer;
};

}  // namespace utility
