#pragma once
// A built-in self test writes its logs and reports as a run does, into the
// working directory. It works in a directory of its own instead, made for it
// under the system's temporary directory and removed afterwards, so a self
// test started in a run's folder leaves that run's files as they were.
#include <string>

namespace controller {

class SelfTestDirectory {
 public:
  // Makes the directory and enters it; ready() says whether it could.
  SelfTestDirectory();
  // Goes back to the directory it was made in and removes its own, with
  // everything the tests wrote there.
  ~SelfTestDirectory();
  SelfTestDirectory(const SelfTestDirectory&) = delete;
  SelfTestDirectory& operator=(const SelfTestDirectory&) = delete;

  bool ready() const { return entered; }
  // Why it is not ready ("cannot make a directory for the self test in
  // /tmp: Read-only file system"); empty when it is.
  const std::string& failure() const { return reason; }

 private:
  std::string started;  // the working directory before
  std::string own;      // the directory of the tests, empty until made
  bool entered = false;
  std::string reason;
};

}  // namespace controller
