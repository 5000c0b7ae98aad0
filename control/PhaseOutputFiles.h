#pragma once
// The files the switched-on steps of a run read and write, each step's taken
// from the run's one table of step files (core/io/StepFileTable.h) as the
// document names them (post/RunStepFiles.h). Before the first phase after
// reading the input, the files that the run's switched-on steps write are
// removed, so a run that fails halfway never leaves an earlier
// run's files looking like its own. A file that a step of the run reads
// before any step of the run writes it is the run's input and stays: a run
// may start a chain at a later step on the files of an earlier run.
#include <string>
#include <vector>

#include "control/SolvePhase.h"
#include "core/io/StepFiles.h"

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// What one step of a run reads from the working directory and which files
// it writes.
using StepFiles = utility::StepFiles;

// The solve phase's steps as planned from the run's switches, made once:
// the force mappings that run, the force file a chain started on an
// earlier run's tables reads as a recorded setting of them (read, never
// written), and the chain's links, one per link of SolvePlan::chain.
struct SolveStepFiles {
  std::vector<StepFiles> forceMappings;
  std::vector<StepFiles> recordedSettings;
  std::vector<StepFiles> chain;
  // REDUCED_FORCE_FILE when the chain's response reads reduced forces that
  // no force mapping of this run writes, an earlier run's; else empty.
  std::string earlierReducedForces;
};
SolveStepFiles solveStepFiles(const config::Conditions& record, const SolvePlan& plan);

// The steps the switches of record turn on, in run order.
std::vector<StepFiles> switchedOnSteps(const config::Conditions& record);

// The files written by a switched-on step, less the run's inputs: each file
// a step reads before a step writes it, and each of keep (the input document
// and the mesh, whatever their names).
std::vector<std::string> earlierResults(const config::Conditions& record, const std::vector<const char*>& keep);

// Removes earlierResults(record, keep). A file that cannot be removed ends
// the run.
void removeEarlierResults(const config::Conditions& record, const std::vector<const char*>& keep);

}  // namespace controller
