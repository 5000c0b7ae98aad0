#pragma once
#include <cstdio>
#include <string>

namespace io {

// A named file that owns its C stream while open. Paths are relative to the
// working directory unless run_directory is set.
class File {
 public:
  enum FILE_TYPE { TEXT_FILE = 0, BLOCKED_FILE = 1 };

  File();
  File(const char* path, FILE_TYPE type);
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  virtual void createFile(const char* path, FILE_TYPE type);

  // Open once; later calls do not retry. Return whether a stream is open,
  // so callers can end their operation when the open failed.
  bool readOpen();
  bool writeOpen();
  bool openFileInDirectory(const char* mode);
  int close();

  int readFile(const char* format, ...) __attribute__((format(scanf, 2, 3)));
  int writeFile(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool isOpen() const { return stream != nullptr; }
  const char* getPath() const { return path.c_str(); }
  FILE_TYPE getFileType() const { return fileType; }
  int getOpenState() const { return openState; }
  FILE* getStream() const { return stream; }

  // Joined in front of every opened path without a separator when set.
  static const char* run_directory;

 protected:
  FILE* stream = nullptr;
  std::string path;
  FILE_TYPE fileType = TEXT_FILE;
  int openState = 0;  // 0 not open, 1 read, 2 write
};

}  // namespace io
