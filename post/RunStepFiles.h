#pragma once
// The files one step reads and writes in a run, as the document of the run
// names them: the step's entries of the run's one table of step files
// (core/io/StepFileTable.h), those its switches turn on, under the names
// its keys give them. The run's plan, the hand-over checks and each step's
// own run take a step's files from here.
#include <string>
#include <vector>

#include "core/io/StepFiles.h"

namespace config {
class Conditions;
}  // namespace config

namespace post {

// The files of step (its switch, io::kResponseStep) in the run of record.
// fingerprints: with the fingerprint the run writes for the step's
// hand-over; a step's own run writes none.
utility::StepFiles stepFilesOf(const config::Conditions& record, const std::string& step, bool fingerprints = true);

// Whether the frequency response of record reads the cyclic signs of a
// sector's modes that the modal run wrote.
bool readsCyclicSigns(const config::Conditions& record);

// A file a step writes only when a switch of its block asks for it, and
// that switch (`WRITE_REDUCED_RESPONSE`), off in this run.
struct OutputSwitchedOff {
  std::string file;
  std::string key;
};
// The files the step `step` does not write because a switch of its block
// is off; none for a step without such files.
std::vector<OutputSwitchedOff> outputsSwitchedOff(const config::Conditions& record, const std::string& step);

}  // namespace post
