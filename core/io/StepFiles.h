#pragma once
// What one step of a run reads from the working directory and the files it
// writes there, as the document of a run names them: made from the step's
// entries of the run's one table of step files (StepFileTable.h), so the
// run's plan and the step's own run take the same list.
#include <string>
#include <utility>
#include <vector>

namespace utility {

// A file name the input document gives under a key of the step's block.
struct KeyedFile {
  std::string key;
  std::string path;
};

struct StepFiles {
  StepFiles() = default;
  StepFiles(std::vector<std::string> reads, std::vector<std::string> writes, std::string step = "")
      : reads(std::move(reads)), writes(std::move(writes)), step(std::move(step)) {}

  std::vector<std::string> reads;
  std::vector<std::string> writes;
  // The switch that turns the step on ("MOTOR_NVH_CIRCUMFERENTIAL_FFT"),
  // naming the step in messages.
  std::string step;
  // Which of reads and writes the document names, with their keys; the
  // others are the step's own names.
  std::vector<KeyedFile> keyedReads;
  std::vector<KeyedFile> keyedWrites;
  // The reads the step cannot do without (every keyed read among them): one
  // no step of the run hands over is opened, or its absence refused, before
  // anything is removed. The others are hand-overs that a fingerprint
  // vouches for, or alternatives of which the step takes the first there.
  std::vector<std::string> required;

  void readKeyed(const char* key, const std::string& path) {
    reads.push_back(path);
    keyedReads.push_back({key, path});
    required.push_back(path);
  }
  void readRequired(const std::string& path) {
    reads.push_back(path);
    required.push_back(path);
  }
  void writeKeyed(const char* key, const std::string& path) {
    writes.push_back(path);
    keyedWrites.push_back({key, path});
  }
};

}  // namespace utility
