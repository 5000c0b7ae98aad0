#pragma once
// What one step of a run reads from the working directory and the files it
// writes there. The step removes its own earlier files from the same list
// that the run's file plan removes before the first phase, so no file name
// is kept in two places.
#include <string>
#include <vector>

namespace utility {

struct StepFiles {
  std::vector<std::string> reads;
  std::vector<std::string> writes;
};

}  // namespace utility
