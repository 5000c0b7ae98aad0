#pragma once
namespace io {
class File;
}

namespace post {

// Closes a result file; false when a write or the close failed (a full disk
// must not pass for a written result).
bool closedCleanly(io::File& file);

}  // namespace post
