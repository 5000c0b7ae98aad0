#include "control/RunFingerprint.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <json/json.h>

#include "assembly/SystemMatrices.h"
#include "core/io/RunFailure.h"
#include "core/io/Sha256.h"
#include "core/mesh/Mesh.h"
#include "input/InputReader.h"
#include "linalg/CyclicModeExpansion.h"
#include "linalg/LinearSolveFiles.h"
#include "linalg/StructuralModalSolver.h"

namespace controller {

namespace {

// 64-bit FNV-1a: equal texts give equal values; a different model giving
// the same value by chance is a 1 in 2^64 event per comparison.
class Hash {
 public:
  void add(const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ULL;
  }
  void add(const std::string& text) { add(text.data(), text.size()); }
  template <typename T>
  void addValue(T number) {
    add(&number, sizeof number);
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
  }

 private:
  std::uint64_t value = 0xcbf29ce484222325ULL;
};

bool hashFile(const std::string& path, Hash& hash) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  char buffer[1 << 16];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) hash.add(buffer, static_cast<std::size_t>(file.gcount()));
  return !file.bad();
}

// Members that steer the run, not the model: the switches, the solver and
// output settings, and the settings of the force and vibration links, which
// read the system and its modes but do not change them.
const char* const kRunSettingBlocks[] = {"metaData", "1_Execution_Control", "3_Potential_Gauge_Conditions",
                                         "5_Convergence_Conditions", "10_2_Output_Files"};
const char* const kLinkSettings[] = {"STRUCTURAL_MODAL",
                                     "TOOTH_FORCE_MAPPING",
                                     "MOTOR_NVH_NODAL_FORCE",
                                     "MOTOR_NVH_FREQUENCY_RESPONSE",
                                     "MOTOR_NVH_OUTER_VELOCITY",
                                     "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                                     "MOTOR_NVH_ACOUSTIC_RADIATION"};

std::string modelText(const Json::Value& document) {
  Json::Value model = document;
  if (model.isObject()) {
    for (const char* block : kRunSettingBlocks) model.removeMember(block);
    Json::Value& conditionsBlock = model["13_Boundary_Conditions"];
    if (conditionsBlock.isObject())
      for (const char* link : kLinkSettings) conditionsBlock.removeMember(link);
    else if (conditionsBlock.isNull())
      model.removeMember("13_Boundary_Conditions");
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["precisionType"] = "decimal";
  writer["precision"] = 17;
  return Json::writeString(writer, model);
}

// "./RHS.mm" and "RHS.mm" name one file.
std::string fileKey(const std::string& name) { return std::filesystem::path(name).lexically_normal().string(); }

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::vector<std::string> systemHandOverFiles() {
  return {std::begin(matrix::HAND_OVER_FILES), std::end(matrix::HAND_OVER_FILES)};
}

std::vector<std::string> solutionHandOverFiles() {
  return {linear_solve_files::kSolution, linear_solve_files::kSolutionMatrixMarket};
}

// The mode table, the mode shapes and, of a cyclic sector, the modes'
// cyclic signs: what a later run's frequency response reads.
std::vector<std::string> modalHandOverFiles() {
  return {solver::StructuralModalSolver::kOutputFiles[0], solver::StructuralModalSolver::kOutputFiles[1],
          solver::kCyclicExpansionTable};
}

ModelFingerprint currentModel(const std::string& inputPath, const std::string& meshPath) {
  ModelFingerprint fingerprint;
  Hash mesh;
  if (hashFile(meshPath, mesh)) fingerprint.mesh = mesh.hex();
  Hash model;
  if (io::InputReader::isInputJson()) {
    model.add(modelText(io::InputReader::getInputJson()));
    fingerprint.model = model.hex();
  } else if (hashFile(inputPath, model)) {
    // Control cards carry switches and model alike: the whole file counts.
    fingerprint.model = model.hex();
  }
  return fingerprint;
}

std::string numberingFingerprint(const fem::Mesh& mesh) {
  Hash hash;
  const fem::NodeSet* nodes = mesh.nodeSet.get();
  const int count = nodes != nullptr && nodes->nodes != nullptr ? nodes->no_nodes : 0;
  hash.addValue(count);
  for (int i = 0; i < count; ++i) {
    const fem::Node& node = nodes->nodes[i];
    hash.addValue(node.id);
    const int variables = node.potential ? node.potential->no_variables() : 0;
    hash.addValue(variables);
    for (int v = 0; v < variables; ++v) {
      const fem::Variable& variable = node.potential->variables[v];
      hash.addValue(static_cast<int>(variable.type));
      hash.addValue(variable.number());
    }
  }
  return hash.hex();
}

bool readFingerprint(const char* path, ModelFingerprint& fingerprint) {
  std::ifstream file(path);
  std::string key, value;
  ModelFingerprint read;
  int found = 0;
  while (file >> key) {
    if (!(file >> value)) return false;
    if (key == "file") {
      std::string digest;
      if (!(file >> digest) || digest.size() != 64 || read.files.count(value) != 0) return false;
      read.files[value] = digest;
      continue;
    }
    std::string* field = key == "mesh" ? &read.mesh : key == "model" ? &read.model
                       : key == "numbering"                       ? &read.numbering
                                                                  : nullptr;
    if (field == nullptr) return false;
    *field = value == "-" ? "" : value;
    ++found;
  }
  if (found != 3) return false;
  fingerprint = read;
  return true;
}

void writeFingerprint(const char* path, const ModelFingerprint& fingerprint) {
  std::FILE* file = std::fopen(path, "w");
  bool written = file != nullptr;
  if (file != nullptr) {
    auto field = [](const std::string& value) { return value.empty() ? "-" : value.c_str(); };
    written = std::fprintf(file, "mesh %s\nmodel %s\nnumbering %s\n", field(fingerprint.mesh),
                           field(fingerprint.model), field(fingerprint.numbering)) > 0;
    for (const auto& [name, digest] : fingerprint.files)
      written = std::fprintf(file, "file %s %s\n", name.c_str(), digest.c_str()) > 0 && written;
    written = std::fclose(file) == 0 && written;
  }
  utility::requireWritten(written, path);
}

void vouchFor(ModelFingerprint& fingerprint, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    if (!exists(name)) continue;
    const std::string digest = io::sha256OfFile(name);
    // A file just written that cannot be read back is no hand-over to vouch for.
    if (digest.empty()) utility::failRun("cannot read " + name + " back to record its SHA-256 in the fingerprint");
    fingerprint.files[fileKey(name)] = digest;
  }
}

void vouchForForceTables(const ModelFingerprint& now, const std::vector<std::string>& files) {
  ModelFingerprint fingerprint = now;
  ModelFingerprint earlier;
  if (readFingerprint(kVibrationFingerprintFile, earlier) && fingerprintDifference(earlier, now).empty()) {
    if (fingerprint.numbering.empty()) fingerprint.numbering = earlier.numbering;
    for (const auto& [name, digest] : earlier.files)
      if (exists(name)) fingerprint.files[name] = digest;
  }
  vouchFor(fingerprint, files);
  writeFingerprint(kVibrationFingerprintFile, fingerprint);
}

void passFingerprint(const char* systemPath, const char* resultPath, const std::vector<std::string>& resultFiles) {
  ModelFingerprint fingerprint;
  if (!readFingerprint(systemPath, fingerprint)) return;
  fingerprint.files.clear();
  vouchFor(fingerprint, resultFiles);
  writeFingerprint(resultPath, fingerprint);
}

std::string fingerprintDifference(const ModelFingerprint& stored, const ModelFingerprint& now) {
  if (stored.mesh != now.mesh) return now.mesh.empty() ? "the mesh file cannot be read" : "the mesh file differs";
  if (stored.model != now.model)
    return "the input's model (conditions, materials, sources) differs";
  if (!stored.numbering.empty() && !now.numbering.empty() && stored.numbering != now.numbering)
    return "the numbering of the unknowns differs";
  return "";
}

std::string vouchedFileDifference(const ModelFingerprint& stored, const char* fingerprintFile,
                                  const std::vector<std::string>& reads) {
  for (const std::string& name : reads) {
    if (!exists(name)) continue;
    const auto vouched = stored.files.find(fileKey(name));
    if (vouched == stored.files.end())
      return std::string(fingerprintFile) + " holds no SHA-256 of " + name + ", so nothing vouches for its bytes";
    const std::string digest = io::sha256OfFile(name);
    if (digest.empty()) return name + " cannot be read";
    if (digest != vouched->second)
      return name + " is not the file " + fingerprintFile + " vouches for: its SHA-256 differs from the one " +
             "recorded when it was written";
  }
  return "";
}

}  // namespace controller
