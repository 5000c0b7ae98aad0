#pragma once
// The engine runs on process-wide state (the configuration record, the held
// input document, the stopwatch, the two logs and the working directory), so
// at most one run may be in progress in the process. Every entry that starts
// a run or the self tests from a library caller holds this mutex throughout.
//
// Runs of different processes in one directory would overwrite each other's
// logs, hand-over files and results; each run therefore also holds an
// advisory lock on the lock file of its run directory and of the directory
// its files go to, and a second process waits there for its turn.
#include <mutex>
#include <string>
#include <vector>

namespace controller {

std::mutex& runMutex();

extern const char RUN_LOCK_FILE[];  // ".velostra.lock"

class RunDirectoryLock {
 public:
  // Blocks until the lock of directory (empty: the working directory) is
  // held, saying once on standard error which lock it waits for when
  // another run holds it. A directory where the lock file can be neither
  // created nor opened (read-only, without one) gets no lock: no run can
  // write there either. Once a directory's lock is held, the temporaries
  // that stopped runs left there are removed (reportRemovedTemporaries),
  // and every temporary made there is recorded in its lock file.
  explicit RunDirectoryLock(const std::string& directory);
  // The locks of the directory where the run's logs go and of the one its
  // other files go to (the input document's), each once: two runs whose
  // files share a directory take turns, whichever directories they start in.
  RunDirectoryLock(const std::string& directory, const std::string& filesDirectory);
  ~RunDirectoryLock();
  RunDirectoryLock(const RunDirectoryLock&) = delete;
  RunDirectoryLock& operator=(const RunDirectoryLock&) = delete;

  bool held() const { return !descriptors.empty(); }
  // Why a lock file cannot serve (one that is a symbolic link), naming it;
  // empty when none was refused. A run that finds one fails with it.
  const std::string& refused() const { return refusal; }

 private:
  std::vector<int> descriptors;
  std::string refusal;
};

// Writes to the check log which left temporaries the last lock taken
// removed, once; called when the run's log takes lines.
void reportRemovedTemporaries();

}  // namespace controller
