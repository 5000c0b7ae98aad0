#include "core/io/Logs.h"

#include <cstdarg>
#include <cstdio>

io::File check_file;
io::File output_file;

namespace {

void openLog(io::File& file, const char* path) {
  file.close();
  file.createFile(path, io::File::TEXT_FILE);
  file.writeOpen();
}

void vwrite(io::File& file, const char* format, va_list args) {
  FILE* stream = file.getStream();
  if (stream == nullptr) return;
  std::vfprintf(stream, format, args);
  std::fflush(stream);
}

void write(io::File& file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite(file, format, args);
  va_end(args);
}

}  // namespace

namespace utility {

Checker::Checker() { openLog(check_file, kCheckLogFile); }
Checker::~Checker() { check_file.close(); }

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

Outputter::Outputter() { openLog(output_file, kOutputLogFile); }
Outputter::~Outputter() { output_file.close(); }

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
