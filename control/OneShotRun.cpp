// One-shot runs of the Python module: each starts from a fresh configuration,
// reports every failure in its result record and leaves the process in the
// working directory it found.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "control/MainController.h"
#include "control/PhaseSequence.h"
#include "control/PythonApi.h"
#include "control/RunFileRoles.h"
#include "control/RunLock.h"
#include "control/RunOutputFiles.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/WrittenFile.h"
#include "input/InputDocument.h"

namespace fs = std::filesystem;

namespace controller::python_api {

namespace {

const char kInputFileName[] = "_velostra_input.json";

std::string toString(const fs::path& path) { return path.string(); }

const char* analysisTypeName() {
  switch (conditions.ANALYSIS_TYPE) {
    case 2:
      return "structural_static";
    case 1:
      return "thermal";
    default:
      return "electrostatic";
  }
}

// success false, run_directory, analysis_type, output_files.
Json::Value makeBaseResult(const fs::path& runDirectory, const OutputFileSnapshot& outputFiles) {
  Json::Value result(Json::objectValue);
  result["success"] = false;
  result["run_directory"] = toString(runDirectory);
  result["analysis_type"] = analysisTypeName();
  result["output_files"] = outputFiles.writtenFiles(runDirectory);
  return result;
}

Json::Value missingRunDirectory(const fs::path& runDirectory) {
  Json::Value result(Json::objectValue);
  result["success"] = false;
  result["message"] = "run_directory does not exist.";
  // A failed record names its error as every other failed run does.
  result["error_code"] = static_cast<int>(utility::Error::FILE_OPEN_ERROR);
  result["run_directory"] = toString(runDirectory);
  return result;
}

// Puts the process back into the directory it was in, on every way out.
class WorkingDirectoryRestorer {
 public:
  explicit WorkingDirectoryRestorer(fs::path directory) : directory(std::move(directory)) {}
  ~WorkingDirectoryRestorer() {
    std::error_code ignored;
    fs::current_path(directory, ignored);
  }
  WorkingDirectoryRestorer(const WorkingDirectoryRestorer&) = delete;
  WorkingDirectoryRestorer& operator=(const WorkingDirectoryRestorer&) = delete;

 private:
  fs::path directory;
};

// An error code, with its reason when it has one: the members in the order
// of an error code's record.
Json::Value errorCodeResult(const fs::path& runDirectory, const OutputFileSnapshot& outputFiles,
                            int code, const std::string& input, const char* reason = nullptr) {
  Json::Value result = makeBaseResult(runDirectory, outputFiles);
  result["message"] = reason != nullptr ? reason : "Velostra integer exception.";
  result["error_code"] = code;
  result["input_json_path"] = input;
  return result;
}

Json::Value exceptionResult(const fs::path& runDirectory, const OutputFileSnapshot& outputFiles,
                            const char* message, const std::string& input) {
  Json::Value result = makeBaseResult(runDirectory, outputFiles);
  result["message"] = message;
  result["input_json_path"] = input;
  return result;
}

// The run directory runFile settles on (see runFileLocked).
std::string settledRunDirectory(const std::string& inputJsonPath, const std::string& runDirectory) {
  if (!runDirectory.empty()) return runDirectory;
  const fs::path input(inputJsonPath);
  return input.has_parent_path() ? toString(input.parent_path()) : std::string();
}

// The directory the run's files go to: the input document's.
std::string documentDirectory(const std::string& inputJsonPath, const std::string& runDirectory) {
  fs::path input(inputJsonPath);
  if (!runDirectory.empty() && input.is_relative()) input = fs::path(runDirectory) / input;
  return input.has_parent_path() ? toString(input.parent_path()) : std::string();
}

// A run whose directory's lock file cannot serve: nothing is touched.
Json::Value refusedLock(const RunDirectoryLock& lock, const std::string& input, const std::string& directory) {
  std::fprintf(stderr, "%s\n", lock.refused().c_str());
  Json::Value result(Json::objectValue);
  result["success"] = false;
  result["message"] = lock.refused();
  result["error_code"] = static_cast<int>(utility::Error::FILE_OPEN_ERROR);
  result["input_json_path"] = toString(fs::absolute(input));
  result["run_directory"] = toString(fs::absolute(directory.empty() ? fs::current_path() : fs::path(directory)));
  return result;
}

// runFile's work; the caller holds the run mutex and the directory lock.
Json::Value runFileLocked(const std::string& inputJsonPath, const std::string& runDirectoryText) {
  fs::path input(inputJsonPath);
  fs::path runDirectory;
  if (!runDirectoryText.empty()) {
    runDirectory = runDirectoryText;
    if (input.is_relative()) input = runDirectory / input;
  } else if (input.has_parent_path()) {
    runDirectory = input.parent_path();
  } else {
    runDirectory = fs::current_path();
    input = runDirectory / input;
  }
  runDirectory = fs::absolute(runDirectory);
  input = fs::absolute(input);
  const WorkingDirectoryRestorer restorer(fs::current_path());

  std::error_code ec;
  if (!fs::is_directory(runDirectory, ec)) return missingRunDirectory(runDirectory);
  const std::string inputText = toString(input);
  if (!fs::is_regular_file(input, ec)) {
    Json::Value result(Json::objectValue);
    result["success"] = false;
    result["message"] = "input_json_path does not exist.";
    result["input_json_path"] = inputText;
    result["run_directory"] = toString(runDirectory);
    return result;
  }

  const OutputFileSnapshot outputFiles(runDirectory);
  // Declared after inputText: the controller points at it.
  std::unique_ptr<MainController> controllerObject;
  try {
    config::resetConditions();
    clearInputJson();
    fs::current_path(runDirectory);
    // The logs are held until the run knows the files it reads; a document
    // of a log's name is refused before it is read.
    const std::string documentIsALog = inputDocumentIsALog(inputText);
    if (!documentIsALog.empty()) throw utility::RunRefusal(utility::Error::INPUT_ERROR, documentIsALog);
    utility::holdLogs();
    controllerObject = std::make_unique<MainController>();
    controllerObject->inputFileName = inputText.c_str();
    const std::time_t started = std::time(nullptr);
    utility::Checker::writeCheck("start Velostra run at %s\n", std::ctime(&started));
    reportRemovedTemporaries();
    runPhaseSequence(*controllerObject);
    Json::Value result = makeBaseResult(runDirectory, outputFiles);
    result["success"] = true;
    result["message"] = "ok";
    result["input_json_path"] = inputText;
    controllerObject.reset();
    return result;
  } catch (utility::Error::ERRORNUMBER code) {
    controllerObject.reset();
    utility::Error::printError(static_cast<int>(code), nullptr);
    return errorCodeResult(runDirectory, outputFiles, static_cast<int>(code), inputText);
  } catch (int code) {
    controllerObject.reset();
    utility::Error::printError(code, nullptr);
    return errorCodeResult(runDirectory, outputFiles, code, inputText);
  } catch (const utility::RunRefusal& refusal) {
    controllerObject.reset();
    std::fprintf(stderr, "%s\n", refusal.what());
    return errorCodeResult(runDirectory, outputFiles, refusal.code(), inputText, refusal.what());
  } catch (const std::exception& error) {
    controllerObject.reset();
    std::fprintf(stderr, "%s\n", error.what());
    return exceptionResult(runDirectory, outputFiles, error.what(), inputText);
  } catch (...) {
    controllerObject.reset();
    return exceptionResult(runDirectory, outputFiles, "unknown exception.", inputText);
  }
}

// Every double with 17 significant digits, so it reads back bit for bit;
// false when the file cannot be written whole. Written as every file of a
// run: under a name of its own, put in place only when complete.
bool writeInputDocument(const fs::path& file, const Json::Value& input) {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "None";
  builder["precisionType"] = "significant";
  builder["precision"] = 17;
  const std::string text = Json::writeString(builder, input) + "\n";
  std::FILE* out = io::openWritten(file.c_str());
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return io::closeWritten(out, file.c_str(), written ? 0 : errno);
}

}  // namespace

Json::Value runFile(const std::string& inputJsonPath, const std::string& runDirectory) {
  const std::lock_guard<std::mutex> lock(runMutex());
  const RunDirectoryLock directoryLock(settledRunDirectory(inputJsonPath, runDirectory),
                                       documentDirectory(inputJsonPath, runDirectory));
  if (!directoryLock.refused().empty()) return refusedLock(directoryLock, inputJsonPath, runDirectory);
  return runFileLocked(inputJsonPath, runDirectory);
}

Json::Value runJson(const Json::Value& input, const std::string& runDirectory) {
  // Held from the start: the current directory belongs to a run in progress,
  // and the input file must not be replaced under a run that reads it.
  const std::lock_guard<std::mutex> lock(runMutex());
  const std::string directoryText =
      runDirectory.empty() ? toString(fs::current_path()) : runDirectory;
  const fs::path directory = fs::absolute(directoryText);
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return missingRunDirectory(directory);
  // Taken before the input file is written: another process's run there
  // reads its own input file first.
  const RunDirectoryLock directoryLock(toString(directory));
  if (!directoryLock.refused().empty())
    return refusedLock(directoryLock, toString(directory / kInputFileName), toString(directory));

  const fs::path file = directory / kInputFileName;
  // The document may name a file of that name for the run to read.
  const std::string clash = documentNamesFile(input, toString(directory), kInputFileName,
                                              "the input document Velostra.run writes");
  if (!clash.empty()) {
    Json::Value result(Json::objectValue);
    result["success"] = false;
    result["message"] = clash;
    result["error_code"] = static_cast<int>(utility::Error::INPUT_ERROR);
    result["input_json_path"] = toString(file);
    result["run_directory"] = toString(directory);
    return result;
  }
  if (!writeInputDocument(file, input)) {
    Json::Value result(Json::objectValue);
    result["success"] = false;
    result["message"] = "failed to write temporary input JSON.";
    result["input_json_path"] = toString(file);
    result["run_directory"] = toString(directory);
    return result;
  }
  return runFileLocked(toString(file), directoryText);
}

}  // namespace controller::python_api
