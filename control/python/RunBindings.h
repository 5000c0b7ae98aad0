#pragma once
// The module's run, self-test and version bindings. Python objects are
// converted while the interpreter lock is held; the engine call itself runs
// with the lock released, so other Python threads go on meanwhile (a second
// run waits inside the engine for the first to finish).
#include <string>

#include <pybind11/pybind11.h>

namespace controller::python_api {

// `run`: the object as the input document, run in runDirectory.
pybind11::dict runPyObject(const pybind11::object& inputJson, const std::string& runDirectory);

// `run_file`: runDirectory None stands for "not given"; anything else must
// be a string (pybind11's cast error otherwise, before anything runs).
pybind11::dict runFilePy(const std::string& inputJsonPath, const pybind11::object& runDirectory);

// `run_self_test`.
pybind11::object runSelfTestPy(const std::string& name);

// `version`.
pybind11::object versionPy();

}  // namespace controller::python_api
