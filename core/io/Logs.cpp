#include "core/io/Logs.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/io/WrittenFile.h"

io::File check_file;
io::File output_file;

namespace {

// A log a run holds: what it is given is kept here until the run knows the
// files it reads, none of which the log may then empty by opening anew.
struct HeldLog {
  bool held = false;
  bool dropped = false;  // its name is a file the run reads: never opened
  std::string path;      // where its handle would have opened it
  std::string text;
};
HeldLog check_held;
HeldLog output_held;

HeldLog& heldOf(const io::File& file) { return &file == &check_file ? check_held : output_held; }

void openLog(io::File& file, const char* path) {
  file.close();
  file.createFile(path, io::File::TEXT_FILE);
  file.createAnew();
}

// Opens a held log and writes what it holds; a dropped one stays shut.
// Returns why the log could not be created, empty when it was (or is not
// to be).
std::string release(io::File& file) {
  HeldLog& log = heldOf(file);
  const bool open = log.held && !log.dropped;
  log.held = false;
  log.dropped = false;
  if (!open) {
    log.text.clear();
    return "";
  }
  io::takeWriteFailure();
  openLog(file, log.path.c_str());
  std::string failure;
  if (file.getStream() != nullptr) {
    std::fwrite(log.text.data(), 1, log.text.size(), file.getStream());
    std::fflush(file.getStream());
  } else {
    const std::string cause = io::takeWriteFailure();
    failure = "ERROR: the log \"" + log.path + "\" cannot be created: " +
              (cause.empty() ? std::string("it cannot be opened for writing") : cause) +
              "; a run writes its logs in the directory it runs in";
  }
  log.text.clear();
  return failure;
}

// A log still held when its handle goes was never released by a run that
// knew its files: whatever carries its name may be a file the run reads,
// so it is left as it is and the held lines go.
void discardHeld(io::File& file) {
  HeldLog& log = heldOf(file);
  log = HeldLog{};
}

// A handle opens its log anew, or finds it held for the run.
void openOrHold(io::File& file, const char* path) {
  HeldLog& log = heldOf(file);
  if (!log.held) {
    openLog(file, path);
    return;
  }
  file.close();
  log.text.clear();
  // The run may change its directory before it knows its files.
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(path, ec);
  log.path = ec ? std::string(path) : where.string();
}

void vwrite(io::File& file, const char* format, va_list args) {
  FILE* stream = file.getStream();
  if (stream != nullptr) {
    std::vfprintf(stream, format, args);
    std::fflush(stream);
    return;
  }
  HeldLog& log = heldOf(file);
  if (!log.held || log.dropped) return;
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return;
  const std::size_t at = log.text.size();
  log.text.resize(at + static_cast<std::size_t>(length) + 1);
  std::vsnprintf(&log.text[at], static_cast<std::size_t>(length) + 1, format, args);
  log.text.resize(at + static_cast<std::size_t>(length));
}

void write(io::File& file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite(file, format, args);
  va_end(args);
}

}  // namespace

namespace utility {

void holdLogs() {
  check_held = {true, false, "", ""};
  output_held = {true, false, "", ""};
}

void dropHeldLog(const char* name) {
  for (HeldLog* log : {&check_held, &output_held})
    if (log->held && name == std::string(log == &check_held ? kCheckLogFile : kOutputLogFile)) {
      log->dropped = true;
      log->text.clear();
    }
}

std::string heldLogPath(const char* name) {
  const HeldLog& log = name == std::string(kCheckLogFile) ? check_held : output_held;
  return log.held && !log.dropped ? log.path : std::string();
}

std::string openHeldLogs() {
  // The output log only beside a check log: a run that cannot keep its
  // check (one that cannot be created, or whose name is no file a log may
  // take) leaves no empty output either. One created carries the other's
  // reason.
  const bool checkDropped = check_held.held && check_held.dropped;
  const std::string check = release(check_file);
  if (!check.empty() || checkDropped) {
    discardHeld(output_file);
    return check;
  }
  return release(output_file);
}

Checker::Checker() { openOrHold(check_file, kCheckLogFile); }
Checker::~Checker() {
  discardHeld(check_file);
  check_file.close();
}

void Checker::printCheck(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite(check_file, format, args);
  va_end(args);
}
void Checker::writeCheck(const char* format, const char* text) { write(check_file, format, text); }
void Checker::writeInt(const char* format, unsigned long value) { write(check_file, format, value); }
void Checker::writeDouble(const char* format, double value) { write(check_file, format, value); }
void Checker::flushFile() {
  if (check_file.getStream() != nullptr) std::fflush(check_file.getStream());
}

Outputter::Outputter() { openOrHold(output_file, kOutputLogFile); }
Outputter::~Outputter() {
  discardHeld(output_file);
  output_file.close();
}

void Outputter::printOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite(output_file, format, args);
  va_end(args);
}
void Outputter::writeOutput(const char* format) { write(output_file, format); }
void Outputter::writeInt(const char* format, unsigned long value) { write(output_file, format, value); }
void Outputter::writeDouble(const char* format, double value) { write(output_file, format, value); }
void Outputter::flushFile() {
  if (output_file.getStream() != nullptr) std::fflush(output_file.getStream());
}

}  // namespace utility
