#pragma once
// The one way a run removes a file: an earlier copy of a file it writes, or
// a file it gave up on. The decision is the plan's: a file the run reads
// (the files its plan guards, guardReadFiles) is never removed, by any name
// that reaches it; every other file of the name goes.
#include <string>

namespace io {

// Removes path unless the run reads it. Empty when path is gone (or never
// was); otherwise why it is left: "Cannot remove the earlier file <path>:
// <reason>". A directory stays, empty or not: the run writes none.
[[nodiscard]] std::string removeRunFile(const std::string& path);

}  // namespace io
