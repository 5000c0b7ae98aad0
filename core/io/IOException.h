#pragma once
// Exception types of the file layer. Nothing in the engine throws them; they
// exist for callers that want a typed file error.
class Exception {
 public:
  virtual ~Exception() = default;
  virtual void printError() = 0;
};

namespace io {

class IOException : public Exception {
 public:
  explicit IOException(int c = 0) : code(c) {}
  void printError() override;
  int getCode() const { return code; }

 private:
  int code;
};

}  // namespace io
