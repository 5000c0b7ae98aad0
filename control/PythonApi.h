#pragma once
// The engine side of the Python module: one-shot runs that report every
// outcome in a result record, the built-in self tests and the version
// record. Nothing here touches Python objects, so the module calls these with
// the interpreter lock released. Runs and self tests from several threads are
// serialised (control/RunLock.h): a second caller waits for the first.
#include <string>

#include <json/json.h>

namespace controller::python_api {

// Runs the input document inputJsonPath in runDirectory (empty: the input's
// own directory, else the current one) from a freshly reset configuration
// and returns the result record: success, run_directory, analysis_type,
// output_files, message[, error_code], input_json_path. A missing run
// directory or input file gives a short failure record and touches nothing.
// The working directory is restored before returning.
Json::Value runFile(const std::string& inputJsonPath, const std::string& runDirectory);

// Writes input as "_velostra_input.json" into runDirectory (empty: the
// current directory), every double with 17 significant digits so it reads
// back bit for bit, and runs that file as runFile does.
Json::Value runJson(const Json::Value& input, const std::string& runDirectory);

// Runs a named group of built-in self tests: {success, name, message}, or
// {success false, message "unknown self-test name.", name} for another name.
Json::Value runSelfTest(const std::string& name);

// The fixed record {module, artifact, api_version, api_phase, engine}.
Json::Value version();

}  // namespace controller::python_api
