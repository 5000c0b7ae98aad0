#include "control/MainController.h"

#include <unistd.h>

#include <string>

#include "assembly/SystemMatrices.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/File.h"
#include "input/InputReader.h"
#include "input/JsonBlockReaders.h"

namespace {

// The file part of the last input path (phase 1 opens the input under it)
// and the mesh path of the last JSON input (meshFileName points into it).
std::string g_inputFileNameStorage;
std::string g_meshPathStorage;

const char kDefaultMeshFile[] = "pre_geom.neu";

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
  if (g_inputFileNameStorage.empty()) throw utility::Error::INPUT_ERROR;
  // From here on every relative path of the run is the input document's;
  // the logs stay where the controller was made.
  if (!directory.empty() && chdir(directory.c_str()) != 0) throw utility::Error::INPUT_ERROR;

  io::File file(g_inputFileNameStorage.c_str(), io::File::TEXT_FILE);
  io::InputReader reader(&file);
  reader.readControlInput();
  if (io::InputReader::isInputJson()) {
    _read_metaData();
    _readBlock1_Execution_Control();
    _readBlock2_Analysis_Type();
    _readBlock10_1_Input_Files();
    readJsonRuntimeParameters();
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
  systemMatrices.makingSystemMatrices();
  systemMatrices.printSystemMatrixInfo();
}

}  // namespace controller
