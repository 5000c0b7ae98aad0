#include "linalg/DenseProductBlocking.h"

#include <Eigen/Core>

namespace solver {

void holdDenseProductBlocking() {
  // A common desktop layout (32 KiB L1, 256 KiB L2, 8 MiB L3): the sizes only
  // pick the blocking, they do not need to match the host. Set on every call,
  // so that nothing set in between (a host library, a test) changes a sum.
  Eigen::setCpuCacheSizes(32768, 262144, 8388608);
}

}  // namespace solver
