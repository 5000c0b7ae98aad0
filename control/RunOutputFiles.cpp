/*
 * Stats each table file twice, once in the constructor and once in writtenFiles(), and reports
 * those whose stamps differ. The snapshot must therefore be taken before the run writes anything.
 * Slot i of before belongs to name i of the table.
 */
#include "control/RunOutputFiles.h"

#include <sys/stat.h>

namespace controller::python_api {

OutputFileSnapshot::OutputFileSnapshot(const std::filesystem::path& runDirectory) {
  for (std::size_t i = 0; i < kOutputFileNames.size(); ++i) {
    before[i] = stampOf(runDirectory / kOutputFileNames[i]);
  }
}

OutputFileSnapshot::Stamp OutputFileSnapshot::stampOf(const std::filesystem::path& file) {
  // A missing file, a directory or a failed stat gives this default stamp, with regularFile false.
  Stamp stamp;
  struct stat status {};
  // stat follows links, as the result's regular-file test does.
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return stamp;
  stamp.regularFile = true;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.modified = status.st_mtim;
  return stamp;
}

Json::Value OutputFileSnapshot::writtenFiles(const std::filesystem::path& runDirectory) const {
  Json::Value files(Json::objectValue);
  for (std::size_t i = 0; i < kOutputFileNames.size(); ++i) {
    const std::filesystem::path file = runDirectory / kOutputFileNames[i];
    const Stamp now = stampOf(file);
    if (!now.regularFile) continue;
    const Stamp& old = before[i];
    // A 10-byte file rewritten in place with 10 other bytes keeps its inode and size, so only the
    // time shows it.
    const bool unchanged = old.regularFile && old.device == now.device && old.inode == now.inode &&
                           old.size == now.size && old.modified.tv_sec == now.modified.tv_sec &&
                           old.modified.tv_nsec == now.modified.tv_nsec;
    if (!unchanged) files[kOutputFileNames[i]] = file.string();
  }
  return files;
}

}  // namespace controller::python_api
