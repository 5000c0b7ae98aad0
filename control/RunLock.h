#pragma once
// The engine runs on process-wide state (the configuration record, the held
// input document, the stopwatch, the two logs and the working directory), so
// at most one run may be in progress in the process. Every entry that starts
// a run or the self tests from a library caller holds this mutex throughout.
#include <mutex>

namespace controller {

std::mutex& runMutex();

}  // namespace controller
