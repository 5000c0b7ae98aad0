#include "control/RunFingerprint.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <json/json.h>

#include "core/io/RunFailure.h"
#include "core/mesh/Mesh.h"
#include "input/InputReader.h"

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

}  // namespace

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
    written = std::fclose(file) == 0 && written;
  }
  utility::requireWritten(written, path);
}

void passFingerprint(const char* systemPath, const char* resultPath) {
  ModelFingerprint fingerprint;
  if (readFingerprint(systemPath, fingerprint)) writeFingerprint(resultPath, fingerprint);
}

std::string fingerprintDifference(const ModelFingerprint& stored, const ModelFingerprint& now) {
  if (stored.mesh != now.mesh) return "the mesh file differs";
  if (stored.model != now.model)
    return "the input's model (conditions, materials, sources) differs";
  if (!stored.numbering.empty() && !now.numbering.empty() && stored.numbering != now.numbering)
    return "the numbering of the unknowns differs";
  return "";
}

}  // namespace controller
