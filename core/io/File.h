#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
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
  // Opens a new, empty file for writing: a regular file or a link of that
  // name is removed first (a link's target is left as it is), and a FIFO, a
  // device or a directory of that name is left alone and nothing opened,
  // so opening never blocks and never writes into another file.
  bool createAnew();
  // Nonzero when the close failed or a write into the stream had failed.
  int close();
  // For a file opened for writing: closes it and returns whether every
  // write reached the file; a file that did not is removed.
  bool closeWritten();
  // Closes the file without keeping what was written to it: a file opened
  // for writing is not put in place and its earlier copy stays as it was.
  // Destroying an open file does the same; only close() and closeWritten()
  // put a written file in place.
  void abandon();
  // Writers that put bytes on the stream themselves report a short write
  // here, so the checked close sees it.
  void markWriteFailed(int error);
  bool hasWriteFailed() const { return writeFailed; }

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
  bool writeFailed = false;
  int writeError = 0;
  bool gated = false;  // opened by openWritten: put in place only when closed whole
  // The stream's buffer, kept for every later open of this file: data files
  // move through it in large pieces, so in few calls to the system.
  std::unique_ptr<char[]> buffer;
  static constexpr std::size_t kBufferSize = 1 << 16;

 private:
  std::string fullPath() const;
  // Closes a stream left open, giving up what was written to it.
  void dropStream();
};

}  // namespace io
