#include "FuzzSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/elements/ElementType.h"

namespace fuzzsupport {

namespace {

// The directory the fuzzer runs in between inputs (open, so that a later
// rename of its path does not matter).
int startDirectory = -1;
std::string scratchDirectory;

std::string currentDirectory() {
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) std::abort();
  return path;
}

// The flags whose value is a path libFuzzer writes to when an input crashes,
// times out or runs out of memory: it writes while the input still runs in
// the scratch directory, so a relative path must be made absolute.
bool isArtifactFlag(const std::string& argument, std::string& flag) {
  for (const char* name : {"-artifact_prefix=", "-exact_artifact_path="}) {
    if (argument.compare(0, std::strlen(name), name) == 0) {
      flag = name;
      return true;
    }
  }
  return false;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// The scratch directory goes with the process: every input left its files
// there, and nothing of them is wanted after the run.
void removeScratchDirectory() {
  if (scratchDirectory.empty()) return;
  if (startDirectory >= 0 && fchdir(startDirectory) != 0) return;
  nftw(scratchDirectory.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  scratchDirectory.clear();
}

}  // namespace

InputScope::InputScope() {
  if (startDirectory < 0) {
    startDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char pattern[] = "/tmp/velostra_fuzz_XXXXXX";
    if (startDirectory < 0 || mkdtemp(pattern) == nullptr) std::abort();
    scratchDirectory = pattern;
    std::atexit(removeScratchDirectory);
    fem::ElementType::initializeElementType();
  }
  if (chdir(scratchDirectory.c_str()) != 0) std::abort();
  config::resetConditions();
}

InputScope::~InputScope() {
  if (fchdir(startDirectory) != 0) std::abort();
}

void writeInput(const char* path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzzsupport

// Before libFuzzer reads its flags: crash, timeout and out-of-memory inputs
// land in the start directory (or under the given prefix taken from there),
// not in the scratch directory the input was running in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  const std::string start = fuzzsupport::currentDirectory() + "/";
  bool prefixGiven = false;
  bool flagsEnded = false;  // what follows is the target's own
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    std::string flag;
    if (i > 0 && !flagsEnded && fuzzsupport::isArtifactFlag(argument, flag)) {
      const bool prefix = flag == "-artifact_prefix=";
      prefixGiven = prefixGiven || prefix;
      const std::string value = argument.substr(flag.size());
      // An empty prefix means the current directory; an empty path, none.
      if ((prefix || !value.empty()) && (value.empty() || value[0] != '/')) argument = flag + start + value;
    }
    flagsEnded = flagsEnded || argument == "-ignore_remaining_args=1";
    arguments.push_back(argument);
  }
  // Ahead of the target's own arguments, which libFuzzer may be told to ignore.
  if (!prefixGiven) arguments.insert(arguments.begin() + 1, "-artifact_prefix=" + start);
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  return 0;
}
