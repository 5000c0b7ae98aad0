/*
 * Moves the whole process into a fresh temporary directory, and on destruction back out before
 * deleting it. The constructor stops at the first step that fails and keeps the reason. What it
 * got done stays in own and entered, so the destructor undoes just that.
 */
#include "control/SelfTestDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace controller {

namespace fs = std::filesystem;

SelfTestDirectory::SelfTestDirectory() {
  std::error_code ec;
  started = fs::current_path(ec).string();
  if (ec) {
    reason = "cannot tell the working directory the self test starts in: " + ec.message();
    return;
  }
  // The system's temporary directory as the environment names it; one that
  // is not there fails the test rather than send it elsewhere.
  const char* named = std::getenv("TMPDIR");
  const bool fromEnvironment = named != nullptr && *named != '\0';
  const fs::path temporary = fromEnvironment ? fs::path(named) : fs::path("/tmp");
  std::string pattern = (temporary / "velostra-self-test-XXXXXX").string();
  // mkdtemp fills in the X's within pattern itself, so it holds the real name from here on.
  if (::mkdtemp(&pattern[0]) == nullptr) {
    reason = "cannot make a directory for the self test in " + temporary.string() +
             (fromEnvironment ? " (the directory TMPDIR names)" : "") + ": " + std::strerror(errno);
    return;
  }
  // Set before chdir, so a directory that cannot be entered is still removed.
  own = pattern;
  if (::chdir(own.c_str()) != 0) {
    reason = "cannot enter the self test's directory " + own + ": " + std::strerror(errno);
    return;
  }
  entered = true;
}

SelfTestDirectory::~SelfTestDirectory() {
  std::error_code ec;
  if (entered) fs::current_path(started, ec);
  if (!own.empty()) fs::remove_all(own, ec);
}

}  // namespace controller
