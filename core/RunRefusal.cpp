/*
 * Passes the reason to Checker first, then throws; control never returns.
 */
#include "core/RunRefusal.h"

#include "core/Logs.h"

namespace utility {

void refuse(int code, const std::string& reason) {
  Checker::writeCheck("%s\n", reason.c_str());
  throw RunRefusal(code, reason);
}

}  // namespace utility
