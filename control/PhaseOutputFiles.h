#pragma once
// The files each phase writes into the working directory. Before the first
// phase after reading the input, the files of every phase the run switches
// on are removed, so a run that fails halfway never leaves an earlier run's
// files of a later phase looking like its own. A phase that is switched off
// keeps its files: a run may start a chain at a later step on them.
#include <vector>

namespace controller {

class Conditions;

enum class RunPhase { PREPROCESS, SYSTEM_MATRICES, SOLVE, POSTPROCESS };

const std::vector<const char*>& phaseOutputFiles(RunPhase phase);

// Removes the files of the phases switched on in record, except a file that
// is one of keep (the input document and the mesh, whatever their names).
// A file that cannot be removed ends the run.
void removeEarlierResults(const Conditions& record, const std::vector<const char*>& keep);

}  // namespace controller
