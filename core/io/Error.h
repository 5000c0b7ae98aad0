#pragma once
// Standard-error printers and the error codes that are thrown (by value) to
// end a run.
namespace utility {

class Error {
 public:
  Error() = delete;

  enum ERRORNUMBER {
    FILE_OPEN_ERROR = 1,
    INPUT_ERROR = 2,
    MESH_ERROR = 3,
    MATRIX_ERROR = 4,
  };

  static void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void printError(char* text);
  static void printError(int code, const char* name);
};

}  // namespace utility
