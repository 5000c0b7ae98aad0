#pragma once
// Helpers shared by the C++ tests.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// Runs a test inside a fresh scratch directory of its own and restores the
// working directory afterwards, so file-writing tests can run in parallel.
class ScratchDir {
 public:
  ScratchDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous = cwd;
    char tmpl[] = "/tmp/velostra_test_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made != nullptr) path = made;
    if (chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
  }
  ~ScratchDir() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) std::perror("chdir");
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
  }
  const std::string& dir() const { return path; }

 private:
  std::string previous;
  std::string path;
};

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

inline bool fileExists(const std::string& name) {
  std::ifstream in(name);
  return in.good();
}

inline std::string sourcePath(const std::string& rel) {
  return std::string(VELOSTRA_SOURCE_DIR) + "/" + rel;
}

}  // namespace testsupport
