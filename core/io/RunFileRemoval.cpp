/*
 * Hands the path to RunFiles::remove and returns its reason unchanged.
 */
#include "core/io/RunFileRemoval.h"

#include "core/io/RunFiles.h"

namespace io {

std::string removeRunFile(const std::string& path) { return RunFiles::remove(path); }

}  // namespace io
