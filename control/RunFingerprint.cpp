#include "control/RunFingerprint.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <json/json.h>

#include "assembly/SystemMatrices.h"
#include "control/ChainSettings.h"
#include "core/config/Conditions.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunFailure.h"
#include "core/io/Sha256.h"
#include "core/io/TextLines.h"
#include "core/io/WrittenFile.h"
#include "core/mesh/Mesh.h"
#include "input/ExpressionEvaluator.h"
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
  io::requireRegularIfPresent(path);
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

// One value, one spelling: the readers take a number by its value whatever
// its JSON type, and a text that is a number expression ("5*5") as the
// number it stands for, so 25, 25.0, 2.5e1 and "5*5" must give one text.
// An integral value is written as an integer (as a document of integers
// always was), any other as the shortest text of its double.
Json::Value canonicalNumber(double number) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::floor(number) == number && std::fabs(number) <= kExactIntegers)
    return Json::Value(static_cast<Json::Int64>(number));
  return Json::Value(number);
}

Json::Value canonicalValues(const Json::Value& value) {
  switch (value.type()) {
    case Json::realValue:
      return canonicalNumber(value.asDouble());
    case Json::stringValue: {
      double number = 0.0;
      if (tryEvaluateExpression(value.asString(), number) && std::isfinite(number)) return canonicalNumber(number);
      return value;
    }
    case Json::arrayValue: {
      Json::Value result(Json::arrayValue);
      for (const Json::Value& element : value) result.append(canonicalValues(element));
      return result;
    }
    case Json::objectValue: {
      Json::Value result(Json::objectValue);
      for (const std::string& name : value.getMemberNames()) result[name] = canonicalValues(value[name]);
      return result;
    }
    default:
      return value;
  }
}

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
  return Json::writeString(writer, canonicalValues(model));
}

std::map<std::string, std::string> settingPairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  for (auto& [key, value] : settingKeyValues(text)) pairs[key] = std::move(value);
  return pairs;
}

// Which block each setting's keys belong to, for the reason of a refusal.
std::string settingBlock(const std::string& name) {
  if (name == kMassMatrixSetting || name == kModalSolveSetting) return "STRUCTURAL_MODAL ";
  return "";
}

// A name as one token: bare where it holds no blank or control byte and
// does not start with a quote (as fingerprints always wrote names), else
// in double quotes, a quote or backslash inside it after a backslash and a
// control byte as backslash, u and four hex digits (as JSON writes them).
std::string nameToken(const std::string& name) {
  bool bare = !name.empty() && name.front() != '"';
  for (const unsigned char c : name) bare = bare && c > ' ' && c != 0x7f;
  if (bare) return name;
  std::string token = "\"";
  for (const unsigned char c : name) {
    if (c == '"' || c == '\\') {
      token += '\\';
      token += static_cast<char>(c);
    } else if (c < ' ' || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      token += escape;
    } else {
      token += static_cast<char>(c);
    }
  }
  return token + "\"";
}

// The name at `at` of a line, bare or quoted; `at` moves past it. A quoted
// name takes JSON's escapes (of ASCII bytes); false for a quote that is not
// closed or any other escape.
bool readNameToken(const std::string& line, std::size_t& at, std::string& name) {
  name.clear();
  if (at >= line.size()) return false;
  if (line[at] != '"') {
    const std::size_t end = line.find(' ', at);
    name = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end;
    return true;
  }
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c != '\\') {
      name += c;
      continue;
    }
    if (++at >= line.size()) return false;
    static const std::string kShort = "\"\\/bfnrt", kMeant = "\"\\/\b\f\n\r\t";
    const std::size_t shortEscape = kShort.find(line[at]);
    if (shortEscape != std::string::npos) {
      name += kMeant[shortEscape];
    } else if (line[at] == 'u' && at + 4 < line.size()) {
      unsigned code = 0;
      for (int k = 1; k <= 4; ++k) {
        const char h = line[at + static_cast<std::size_t>(k)];
        const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
        if (digit < 0) return false;
        code = code * 16 + static_cast<unsigned>(digit);
      }
      if (code > 0x7f) return false;
      name += static_cast<char>(code);
      at += 4;
    } else {
      return false;
    }
  }
  return false;
}

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::string fileKey(const std::string& name) { return std::filesystem::path(name).lexically_normal().string(); }

bool namesOneOf(const std::vector<std::string>& names, const std::string& path) {
  for (const std::string& name : names) {
    std::error_code ec;
    if (fileKey(name) == fileKey(path) || std::filesystem::equivalent(name, path, ec)) return true;
  }
  return false;
}

std::string settingNumberText(double value) {
  // The shortest text that reads back as the same double.
  char text[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

SettingText& SettingText::add(const char* key, const std::string& value) {
  text += (text.empty() ? "" : ";") + std::string(key) + "=" + value;
  return *this;
}

std::vector<std::pair<std::string, std::string>> settingKeyValues(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream in(text);
  std::string pair;
  while (std::getline(in, pair, ';')) {
    const std::size_t equals = pair.find('=');
    pairs.emplace_back(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
  }
  return pairs;
}

// Not "matrix.mm": the matrix as text for other programs, which a later
// solve reads only where system_matrices is gone, holds most of the bytes a
// run writes; its digest would cost the build much of its own time. A solve
// that would read it finds it unvouched and is refused.
std::vector<std::string> systemHandOverFiles() {
  std::vector<std::string> files;
  for (const char* name : matrix::HAND_OVER_FILES)
    if (std::string(name) != "matrix.mm") files.push_back(name);
  return files;
}

std::vector<std::string> solutionHandOverFiles() {
  return {linear_solve_files::kSolution, linear_solve_files::kSolutionMatrixMarket};
}

// The mode table, the mode shapes and, of a cyclic sector, the modes'
// cyclic signs: what a later run's frequency response reads.
std::vector<std::string> modalHandOverFiles() {
  return {io::kModeTable.file, io::kModeShapeTable.file, io::kCyclicExpansionTable};
}

namespace {

ModelDigestsOfRun* digestsOfRun = nullptr;

ModelFingerprint digestModel(const std::string& inputPath, const std::string& meshPath) {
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

}  // namespace

ModelDigestsOfRun::ModelDigestsOfRun() : outer(digestsOfRun) { digestsOfRun = this; }

ModelDigestsOfRun::~ModelDigestsOfRun() { digestsOfRun = outer; }

ModelFingerprint currentModel(const std::string& inputPath, const std::string& meshPath) {
  if (digestsOfRun == nullptr) return digestModel(inputPath, meshPath);
  const auto key = std::make_pair(inputPath, meshPath);
  const auto known = digestsOfRun->models.find(key);
  if (known != digestsOfRun->models.end()) return known->second;
  return digestsOfRun->models.emplace(key, digestModel(inputPath, meshPath)).first->second;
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

// One field a line: "mesh", "model" and "numbering" once each, "setting"
// and "checked" where recorded (fingerprints written before them have
// none), and a "file" line per vouched file.
bool readFingerprint(const char* path, ModelFingerprint& fingerprint) {
  io::requireRegularIfPresent(path);
  io::TextLines file(path);
  if (!file.isOpen()) return false;
  ModelFingerprint read;
  int found = 0;
  std::string line;
  while (file.next(line)) {
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    const std::string key = line.substr(0, space);
    std::size_t at = space + 1;
    if (key == "file") {
      std::string name;
      if (!readNameToken(line, at, name) || at >= line.size() || line[at] != ' ') return false;
      const std::string digest = line.substr(at + 1);
      if (digest.size() != 64 || digest.find(' ') != std::string::npos || read.files.count(name) != 0) return false;
      read.files[name] = digest;
      continue;
    }
    const std::string value = line.substr(at);
    if (key == "setting") {
      // Its name, then its value: one token each.
      const std::size_t split = value.find(' ');
      if (split == 0 || split == std::string::npos) return false;
      const std::string name = value.substr(0, split), text = value.substr(split + 1);
      if (text.empty() || text.find(' ') != std::string::npos || read.settings.count(name) != 0) return false;
      read.settings[name] = text;
      continue;
    }
    if (value.empty() || value.find(' ') != std::string::npos) return false;
    if (key == "checked") {
      if (value != "yes") return false;
      read.checked = true;
      continue;
    }
    std::string* field = key == "mesh" ? &read.mesh : key == "model" ? &read.model
                       : key == "numbering"                       ? &read.numbering
                                                                  : nullptr;
    if (field == nullptr) return false;
    *field = value == "-" ? "" : value;
    ++found;
  }
  if (found != 3 || file.failed()) return false;
  fingerprint = read;
  return true;
}

void writeFingerprint(const char* path, const ModelFingerprint& fingerprint) {
  // No fingerprint of a run vouches for anything once one of its files was
  // not written whole.
  const std::string failedWrite = io::runWriteFailure();
  if (!failedWrite.empty()) utility::failRun(failedWrite);
  std::FILE* file = io::openWritten(path);
  bool written = file != nullptr;
  if (file != nullptr) {
    auto field = [](const std::string& value) { return value.empty() ? "-" : value.c_str(); };
    written = std::fprintf(file, "mesh %s\nmodel %s\nnumbering %s\n", field(fingerprint.mesh),
                           field(fingerprint.model), field(fingerprint.numbering)) > 0;
    for (const auto& [name, text] : fingerprint.settings)
      written = std::fprintf(file, "setting %s %s\n", name.c_str(), text.c_str()) > 0 && written;
    if (fingerprint.checked) written = std::fprintf(file, "checked yes\n") > 0 && written;
    for (const auto& [name, digest] : fingerprint.files)
      written = std::fprintf(file, "file %s %s\n", nameToken(name).c_str(), digest.c_str()) > 0 && written;
    written = io::closeWritten(file, path, written ? 0 : EIO);
  }
  utility::requireWritten(written, path);
}

std::string settingOf(const config::Conditions& record, const std::string& name) {
  SettingText text;
  if (name == kMassMatrixSetting) {
    const bool lumped = record.structural_input.structural_modal.MASS_MATRIX != 0;
    return text.add("MASS_MATRIX", lumped ? "LUMPED" : "CONSISTENT").text;
  }
  if (name == kLinearSolveSetting)
    return text.add("RENUMBERING", record.RENUMBERING)
        .add("MATRIX_ASYMMETRICITY", record.json_runtime_parameters.MATRIX_ASYMMETRICITY)
        .add("ICCG_CONV", record.ICCG_CONV)
        .add("MAX_ITERATIONS", record.MAX_ITERATIONS)
        .text;
  if (name == kModalSolveSetting) {
    const config::STRUCTURAL_MODAL& modal = record.structural_input.structural_modal;
    return text.add("NUM_MODES", modal.NUM_MODES)
        .add("MASS_NORMALIZE", modal.MASS_NORMALIZE)
        .add("REMOVE_RIGID_BODY_MODES", modal.REMOVE_RIGID_BODY_MODES)
        .add("SOLVER", modal.SOLVER)
        .add("MAX_ITERATIONS", modal.MAX_ITERATIONS)
        .add("MIN_FREQUENCY", modal.MIN_FREQUENCY)
        .add("MAX_FREQUENCY", modal.MAX_FREQUENCY)
        .add("TOLERANCE", modal.TOLERANCE)
        .add("SPECTRAL_SHIFT", modal.SPECTRAL_SHIFT)
        .text;
  }
  return chainSettingOf(record, name);
}

ModelFingerprint withSettings(ModelFingerprint fingerprint, const config::Conditions& record,
                              const std::vector<std::string>& names) {
  for (const std::string& name : names) fingerprint.settings[name] = settingOf(record, name);
  return fingerprint;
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
    carryEarlierTables(earlier, fingerprint);
  }
  vouchFor(fingerprint, files);
  writeFingerprint(kVibrationFingerprintFile, fingerprint);
}

void passFingerprint(const char* systemPath, const char* resultPath, const std::vector<std::string>& resultFiles,
                     const std::map<std::string, std::string>& resultSettings) {
  ModelFingerprint fingerprint;
  if (!readFingerprint(systemPath, fingerprint)) return;
  fingerprint.files.clear();
  fingerprint.checked = false;
  for (const auto& [name, text] : resultSettings) fingerprint.settings[name] = text;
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

std::string settingsDifference(const ModelFingerprint& stored, const ModelFingerprint& now) {
  for (const auto& [name, text] : now.settings) {
    const auto recorded = stored.settings.find(name);
    if (recorded == stored.settings.end() || recorded->second == text) continue;
    const std::map<std::string, std::string> before = settingPairs(recorded->second), after = settingPairs(text);
    for (const auto& [key, value] : after) {
      const auto was = before.find(key);
      const std::string old = was == before.end() ? "not recorded" : was->second;
      if (old != value)
        return settingBlock(name) + key + " was " + old + " when they were written and is " + value + " in this run";
    }
    return name + " differs";
  }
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
