#pragma once
// The order of a run's phases, the same for every entry point.
#include "control/MainController.h"

namespace controller {

// Resets `watch`, runs phase 1 and then each later phase whose switch in the
// run's input is exactly 1, each timed by `watch` and logged with its start,
// completion and elapsed-time lines. Before the first of them, the files of
// every phase switched on are removed. Errors of a phase pass through.
void runPhaseSequence(MainController& controller);

}  // namespace controller
