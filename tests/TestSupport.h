#pragma once
// Helpers shared by the C++ tests.
#include <sys/mount.h>
#include <sys/stat.h>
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

// A directory "disk" in the working directory on a file system that is
// full: every byte written there fails with "No space left on device",
// while files can still be created. It is a small tmpfs filled to the
// brim; available() is false where the machine allows no mount (the
// test then skips).
class FullDisk {
 public:
  FullDisk() {
    if (mkdir("disk", 0755) != 0) return;
    if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0) return;
    mounted = true;
    std::FILE* filler = std::fopen("disk/filler", "w");
    if (filler == nullptr) return;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  ~FullDisk() {
    if (mounted) umount2("disk", MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool available() const { return mounted; }

 private:
  bool mounted = false;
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
