#pragma once
// A run may start where an earlier one stopped: post-process a solution on
// disk, or start the vibration chain at the frequency response on the modes
// on disk. It does so only when what it reads was made for its own model,
// and it refuses before anything is removed when a switch it needs is off.
#include <string>
#include <vector>

#include "control/RunFingerprint.h"
#include "control/SolvePhase.h"

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// Before the run's file plan removes anything: ends the run (code 2) when a
// switched-on step needs a phase that is switched off, or would read a
// system, solution or mode set on disk whose fingerprint is missing, names
// another mesh or model than this run's, or does not vouch for the bytes of
// a file the step reads, or when the order analysis would read a cyclic
// sector's modes without copying them around the circle (the files the
// run takes from outside are opened before, control/PlanInputs.h). The
// mesh and the model are those of the files the input names, so a solve of the system on
// disk is checked also when the run does not preprocess.
void refuseUnrunnablePlan(const config::Conditions& record, const std::string& inputPath, const std::string& meshPath);

// At the step: the hand-over's stored fingerprint against this run's, the
// numbering included, and the files the step reads (`reads`) against the
// digests it vouches for. `what` names the step and the hand-over, `remedy`
// the switch that makes it anew.
void requireHandOverOf(const char* what, const char* fingerprintFile, const ModelFingerprint& now,
                       const char* remedy, const std::vector<std::string>& reads);

// The hand-over files each reading step takes: of files read in order of
// preference, the first one that is there (the readers take it or fail).
std::vector<std::string> linearSolveReads();
std::vector<std::string> modalSolveReads();
std::vector<std::string> solutionReads();
std::vector<std::string> frequencyResponseModeReads(const config::Conditions& record);

// A chain started at the outer velocity, the order analysis or the
// radiation reads tables an earlier run's links wrote: they must be the
// bytes vibration_fingerprint vouches for, made for this model with this
// run's settings of the links (and the modal solve and force mapping) that
// shaped them. Other links read no table of the chain.
void requireChainHandOverOf(const config::Conditions& record, VibrationLink firstLink, const ModelFingerprint& now);

// The REDUCED_FORCE_FILE the frequency response of this run reads that no
// switched-on force link of this run writes, so an earlier run's force
// mapping wrote it; empty when the response does not run or a force link
// of this run writes the file.
std::string reducedForcesFromEarlierRun(const config::Conditions& record);

// Those reduced forces must be the bytes vibration_fingerprint (`stored`;
// null when there is none) vouches for, made for this model with this run's
// settings of the mapping that wrote them; else the run ends (code 2)
// naming the force link that makes them anew.
void requireReducedForceHandOver(const config::Conditions& record, const ModelFingerprint* stored,
                                 const ModelFingerprint& now);

}  // namespace controller
