#pragma once
// Temporaries a stopped run left behind: a run killed while it wrote leaves
// its ".NAME.writing-XXXXXX" names, which nothing else would ever remove.
#include <string>
#include <vector>

namespace io {

// Removes from directory (empty: the working directory) every temporary of
// the written-file form that no writer holds any more, and returns their
// paths as removed. The caller holds the directory's run lock, so no other
// run writes there; a writer of this process or another that writes there
// anyway still holds its temporary's lock, and its temporary is kept.
std::vector<std::string> removeLeftTemporaries(const std::string& directory);

}  // namespace io
