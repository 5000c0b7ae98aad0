#pragma once
// The files a run takes from outside itself, opened before the run removes
// or writes anything: a mistyped mesh or force file ends the run while every
// earlier result is still where it was.
#include <string>

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// After the input is read and the run's file roles are known, before any
// earlier result is removed: ends the run when the mesh its preprocessing
// loads has no reader or cannot be opened (the mesh error code, with the
// preprocessing's own reason), or when a force file a switched-on force
// mapping reads cannot be opened (code 2). The input document was opened by
// phase 1; the tables an earlier run handed over are checked with their
// fingerprints.
void refuseUnopenedInputs(const config::Conditions& record, const std::string& meshPath);

}  // namespace controller
