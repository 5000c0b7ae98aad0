#include "control/MainController.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "assembly/SystemMatrices.h"
#include "control/HandOverChecks.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunRefusal.h"
#include "input/ControlInputFile.h"
#include "thermal_analysis/ThermalSystemStepsOfRun.h"

namespace {

// The file part of the last input path (phase 1 opens the input under it)
// and the mesh path of the last JSON input (meshFileName points into it).
std::string g_inputFileNameStorage;
std::string g_meshPathStorage;

using controller::kDefaultMeshFile;

}  // namespace

namespace controller {

MainController::MainController() : inputFileName(""), meshFileName("") {
  std::error_code ignored;
  logDirectory = std::filesystem::current_path(ignored).string();
}

MainController::~MainController() {
  // The mesh goes before the logs close, so anything it reports still lands.
  mesh.reset();
}

fem::Mesh* MainController::runMesh() const {
  return conditions.mesh != nullptr ? conditions.mesh : mesh.get();
}

void MainController::readInputData() {
  const std::string path = inputFileName != nullptr ? inputFileName : "";
  const size_t separator = path.find_last_of("/\\");
  const std::string directory = separator == std::string::npos ? "" : path.substr(0, separator);
  g_inputFileNameStorage = separator == std::string::npos ? path : path.substr(separator + 1);
  if (g_inputFileNameStorage.empty())
    utility::refuse(utility::Error::INPUT_ERROR, "ERROR: the input path \"" + path + "\" names no file");
  // From here on every relative path of the run is the input document's;
  // the logs stay where the controller was made.
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    utility::refuse(utility::Error::INPUT_ERROR, "ERROR: cannot enter the input document's directory \"" +
                                                     directory + "\": " + std::strerror(errno));
  }

  // A document that cannot be read is no run's input: refused here, before
  // the run's file plan removes any earlier result; so is one that is no
  // regular file, whose reading would never end or would block.
  const std::string unreadable = io::unreadableFileCause(g_inputFileNameStorage);
  if (!unreadable.empty())
    utility::refuse(utility::Error::INPUT_ERROR,
                    "ERROR: the input document \"" + path + "\" cannot be opened: " + unreadable);

  if (io::readControlInputFile(g_inputFileNameStorage)) {
    g_meshPathStorage = conditions.MESH_FILE.empty() ? kDefaultMeshFile : conditions.MESH_FILE;
    meshFileName = g_meshPathStorage.c_str();
    if (conditions.INPUT_MESH_FILE == io::NONE) conditions.INPUT_MESH_FILE = io::FEMAP;
  } else {
    meshFileName = kDefaultMeshFile;
    conditions.INPUT_MESH_FILE = io::FEMAP;
    conditions.UNIT = 0;
  }
}

void MainController::makeSystemMatrices() {
  matrix::SystemMatrices systemMatrices;
  systemMatrices.makingSystemMatrices(thermal_analysis::ThermalSystemStepsOfRun());
  unknownsNumbered = true;
  numberingDigest.clear();
  systemMatrices.printSystemMatrixInfo();
  // The system on disk is this model's, numbered as this run numbered it.
  vouchForSystem();
}

void MainController::vouchForSystem(bool springsChosenBySolves) const {
  ModelFingerprint fingerprint = runFingerprint();
  // The mass matrix the build wrote: a structural modal run's.
  if (conditions.ANALYSIS_TYPE == 2 && conditions.structural_input.structural_modal.ENABLED != 0)
    fingerprint = withSettings(fingerprint, conditions, {kMassMatrixSetting});
  if (springsChosenBySolves) fingerprint = withSettings(fingerprint, conditions, {kLinearSolveSetting});
  vouchFor(fingerprint, systemHandOverFiles());
  writeFingerprint(kSystemFingerprintFile, fingerprint);
}

void MainController::numberAsTheSystemOnDisk(const char* what, const std::vector<std::string>& reads,
                                             const std::vector<std::string>& asked) {
  if (runMesh() == nullptr) return;
  numberUnknownsOnce();
  requireHandOverOf(what, kSystemFingerprintFile, withSettings(runFingerprint(), conditions, asked),
                    "turn on MAKE_SYSTEM_MATRICES to build this model's system", reads);
}

void MainController::recordSystemChecked() const {
  ModelFingerprint fingerprint;
  if (!readFingerprint(kSystemFingerprintFile, fingerprint) || fingerprint.checked) return;
  fingerprint.checked = true;
  writeFingerprint(kSystemFingerprintFile, fingerprint);
}

const std::string& MainController::inputDocumentName() const { return g_inputFileNameStorage; }

void MainController::numberUnknownsOnce() {
  if (unknownsNumbered) return;
  matrix::SystemMatrices numbering;
  numbering.numberUnknowns(thermal_analysis::ThermalSystemStepsOfRun());
  unknownsNumbered = true;
  numberingDigest.clear();
}

ModelFingerprint MainController::runFingerprint() const {
  ModelFingerprint fingerprint = currentModel(g_inputFileNameStorage, meshFileName != nullptr ? meshFileName : "");
  if (unknownsNumbered && runMesh() != nullptr) {
    if (numberingDigest.empty()) numberingDigest = numberingFingerprint(*runMesh());
    fingerprint.numbering = numberingDigest;
  }
  return fingerprint;
}

}  // namespace controller
