#include "control/RunLock.h"

namespace controller {

std::mutex& runMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace controller
