// Command-line entry: runs one analysis in a working directory, or one group
// of built-in self tests.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "control/MainController.h"
#include "control/PhaseSequence.h"
#include "control/RunFileRoles.h"
#include "control/RunLock.h"
#include "control/SelfTestGroups.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"

namespace {

const char kDefaultInput[] = "input_sample_3D_ring.json";
const char kDefaultWorkingDirectory[] = "ThermalExample/ring";

// Flush-to-zero and denormals-are-zero for the whole process.
void setDenormalsToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

// A run allocates and frees arrays of the mesh's size phase after phase.
// Kept in the process's heap (not mapped apart, not handed back to the
// system) freed memory is reused as it is, instead of being faulted in page
// by page again: about a tenth of a large run's time, at the same peak.
void keepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Where the system backs memory with 4 KB pages on demand, each first touch
// of a page costs a fault; huge pages cut their number by 512. The heap's
// top is grown once by a large reserve (address space only: pages are
// backed when touched) and advised for huge pages as a whole, since a later
// growth of the heap would not inherit the advice. Growth after the reserve
// is used up goes on as usual.
void reserveHugePageHeap() {
  constexpr size_t kReserve = size_t(768) << 20;  // below the trim threshold
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  void* probe = std::malloc(size_t(1) << 20);  // beyond the first top: grows the heap by the pad
  mallopt(M_TOP_PAD, 128 << 10);
  if (probe == nullptr) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(probe) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHuge - 1);
  std::free(probe);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Runs the group of a self-test switch; -1 when argument is no switch.
int runSelfTestSwitch(const char* argument) {
  bool passed = false;
  if (std::strcmp(argument, "--solver-self-test") == 0) {
    passed = controller::runSolverSelfTestGroup();
    std::printf("solver self test: %s\n", passed ? "OK" : "FAILED");
  } else if (std::strcmp(argument, "--thermal-network-self-test") == 0) {
    passed = controller::runThermalNetworkSelfTestGroup();
    std::printf("thermal network self test: %s\n", passed ? "OK" : "FAILED");
  } else if (std::strcmp(argument, "--thermal-femh-self-test") == 0) {
    passed = controller::runThermalFEMHSelfTestGroup();
    std::printf("thermal FEMH self test: %s\n", passed ? "OK" : "FAILED");
  } else {
    return -1;
  }
  std::fflush(stdout);
  return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setDenormalsToZero();
  keepFreedMemory();
  reserveHugePageHeap();
  if (argc > 1) {
    const int selfTest = runSelfTestSwitch(argv[1]);
    if (selfTest == 0) return 0;
    if (selfTest == 1) return -1;
  }
  const char* input = argc > 1 ? argv[1] : kDefaultInput;
  const char* directory = argc > 2 ? argv[2] : kDefaultWorkingDirectory;

  if (chdir(directory) != 0) {
    utility::Error::printError("Failed to change working directory to %s\n", directory);
    return -1;
  }
  // Held for the whole run, before the logs are opened anew: another
  // process running in this directory, or writing its files where this
  // run's go (the input document's directory), finishes first.
  const std::string inputPath = input;
  const size_t separator = inputPath.find_last_of('/');
  const std::string filesDirectory =
      separator == std::string::npos ? "" : separator == 0 ? "/" : inputPath.substr(0, separator);
  const controller::RunDirectoryLock directoryLock("", filesDirectory);
  if (!directoryLock.refused().empty()) {
    std::fprintf(stderr, "%s\n", directoryLock.refused().c_str());
    return -1;
  }
  // The logs are held until the run knows the files it reads; a document
  // of a log's name is refused before it is read.
  const std::string documentIsALog = controller::inputDocumentIsALog(input);
  if (!documentIsALog.empty()) {
    std::fprintf(stderr, "%s\n", documentIsALog.c_str());
    return -1;
  }
  utility::holdLogs();
  // Owned here so that every way out of the run closes the logs.
  auto controller = std::make_unique<controller::MainController>();
  utility::Checker::writeCheck("Working directory changed to %s\n", directory);
  const std::time_t started = std::time(nullptr);
  utility::Checker::writeCheck("start program at %s\n", std::ctime(&started));
  controller::reportRemovedTemporaries();
  controller->inputFileName = input;
  try {
    controller::runPhaseSequence(*controller);
  } catch (utility::Error::ERRORNUMBER code) {
    utility::Error::printError(static_cast<int>(code), nullptr);
    return -1;
  } catch (int code) {
    utility::Error::printError(code, nullptr);
    return -1;
  } catch (const std::exception& error) {
    const char* text = error.what();
    std::fprintf(stderr, "%s\n", text != nullptr && *text != '\0' ? text : "unknown exception.");
    return -1;
  } catch (...) {
    std::fprintf(stderr, "unknown exception.\n");
    return -1;
  }
  return 0;
}
