#pragma once
// A run may start where an earlier one stopped: post-process a solution on
// disk, or start the vibration chain at the frequency response on the modes
// on disk. It does so only when what it reads was made for its own model,
// and it refuses before anything is removed when a switch it needs is off.
#include <string>

#include "control/RunFingerprint.h"

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// Before the run's file plan removes anything: ends the run (code 2) when a
// switched-on step needs a phase that is switched off, or would read a
// system, solution or mode set on disk whose fingerprint is missing or
// names another mesh or model than this run's, or when the order analysis
// would read a cyclic sector's modes without copying them around the
// circle. The hand-overs are checked only when the run
// preprocesses: without a mesh of its own a run has no model to compare.
void refuseUnrunnablePlan(const config::Conditions& record, const std::string& inputPath, const std::string& meshPath);

// At the step: the hand-over's stored fingerprint against this run's, the
// numbering included. `what` names the step and the hand-over, `remedy` the
// switch that makes it anew.
void requireHandOverOf(const char* what, const char* fingerprintFile, const ModelFingerprint& now,
                       const char* remedy);

}  // namespace controller
