#pragma once
// The run logs "check" (progress and diagnostics) and "output" (result
// summaries). A handle creates its log anew when constructed (a file of that
// name is removed, never written through; a FIFO, device or directory of
// that name leaves the log shut) and closes it when destroyed; writes are usable without a handle, flushed at once, and dropped
// while the log is not open.
#include <string>

#include "core/io/File.h"

namespace utility {

// The logs' file names, in the directory where a handle opens them.
inline constexpr char kCheckLogFile[] = "check";
inline constexpr char kOutputLogFile[] = "output";

// A run holds both logs in memory from before its handles are made until it
// knows the files it reads: creating a log anew removes a file of that name,
// which may be the user's mesh or force file. A held log is opened, and given
// what it holds, by openHeldLogs only; one dropped because the run reads a
// file of its name is never opened, and one still held when its handle goes
// is never opened either (a run that ended before it knew its files).
void holdLogs();
void dropHeldLog(const char* name);
// Returns why a log that is to be opened could not be created ("ERROR: the
// log \"<path>\" cannot be created: <reason>; ..."), empty when both were.
std::string openHeldLogs();
// Where the held log name ("check", "output") would be created; empty when
// it is not held or dropped.
std::string heldLogPath(const char* name);

class Checker {
 public:
  Checker();
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  static void printCheck(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void writeCheck(const char* format, const char* text);
  static void writeInt(const char* format, unsigned long value);
  static void writeDouble(const char* format, double value);
  static void flushFile();
};

class Outputter {
 public:
  Outputter();
  ~Outputter();
  Outputter(const Outputter&) = delete;
  Outputter& operator=(const Outputter&) = delete;

  static void printOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void writeOutput(const char* format);
  static void writeInt(const char* format, unsigned long value);
  static void writeDouble(const char* format, double value);
  static void flushFile();
};

}  // namespace utility

// The process-wide files behind the two logs.
extern io::File check_file;
extern io::File output_file;
