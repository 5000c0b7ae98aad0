#include "control/MainController.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "assembly/SystemMatrices.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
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

MainController::MainController() : inputFileName(""), meshFileName("") {}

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
  systemMatrices.makingSystemMatrices(thermal_network::ThermalSystemStepsOfRun());
  systemMatrices.printSystemMatrixInfo();
}

}  // namespace controller
