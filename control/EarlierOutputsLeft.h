#pragma once
// The files a run's switched-on vibration steps write in some runs but not
// in this one: an output whose switch in the step's block is off
// (WRITE_EXPANDED_OUTER_VELOCITY 0), and every table of a switched-on link
// that the chain's stop passes over (after a switched-off link, or after
// the nodal mapping with FORCE_MAPPING_ONLY). Such a file left by an earlier run
// stays where it is, but it is no result of this run: the check log names
// it as an earlier run's, and vibration_fingerprint no longer vouches for
// it, so neither a user nor a later link takes it for current.
#include <string>
#include <vector>

#include "control/SolvePhase.h"

namespace config {
class Conditions;
}  // namespace config

namespace controller {

struct EarlierOutput {
  std::string file;
  std::string step;    // the switch of the step that writes it in other runs
  std::string reason;  // why this run does not: "WRITE_EXPANDED_OUTER_VELOCITY is 0"
};

// Those files of the solve phase planned as `plan`, there or not, less
// every file a step of the run reads (`taken`: the input document and the
// mesh, whatever their names).
std::vector<EarlierOutput> outputsThisRunLeaves(const config::Conditions& record, const SolvePlan& plan,
                                                const std::vector<std::string>& taken);

// Before the solve phase's first step: warns (stderr and check) of the
// switched-on links the chain's stop passes over, naming the link that
// stops it; names in the check log each output this run leaves that an
// earlier run left there; and takes them out of vibration_fingerprint.
void disownEarlierOutputs(const config::Conditions& record, const SolvePlan& plan,
                          const std::vector<std::string>& taken);

}  // namespace controller
