/*
 * Lists a directory, picks out the temporaries by name and unlinks those no longer in use.
 */
#include "core/io/LeftTemporaries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/io/WrittenFile.h"

namespace io {

std::vector<std::string> removeLeftTemporaries(const std::string& directory) {
  std::vector<std::string> removed;
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  // An unreadable directory gives the same empty result as one with nothing to remove.
  if (listing == nullptr) return removed;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing))
    if (isTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  // readdir gives no fixed order; sorting makes the returned list repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = directory.empty() ? name : directory + "/" + name;
    struct stat status {};
    // Only regular files: a directory or link of such a name is not ours.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (temporaryInUse(path)) continue;
    // A file that cannot be unlinked is passed over and not reported.
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
  return removed;
}

}  // namespace io
