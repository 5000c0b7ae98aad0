#pragma once
// What a system, a solution or a mode set handed between runs was made for:
// the mesh file, the model the input document describes (conditions,
// materials, sources, by their values however the document spells them;
// not the switches, the solver settings, the output format or the vibration
// links' settings), the numbering of the unknowns and the settings beyond
// the model that shaped the files (the kind of mass matrix, the linear and
// modal solves' settings, the force mappings' and vibration links'), with
// the SHA-256 of each file it vouches for.
// Each hand-over is stored with one, and a step that reads a hand-over
// against its own model refuses one made for another or with other
// settings, and a file whose bytes are not the ones vouched for (swapped in
// from another run, or changed since).
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/io/StepFileTable.h"

namespace config {
class Conditions;
}
namespace fem {
class Mesh;
}

namespace controller {

// The fingerprint files, each beside the hand-over it describes.
using io::kModalFingerprintFile;
using io::kSolutionFingerprintFile;
using io::kSystemFingerprintFile;
// Beside the vibration chain's tables that one link hands to the next.
using io::kVibrationFingerprintFile;

// Settings beyond the model that shape hand-over files, by the name the
// fingerprint records them under: the kind of mass matrix (of a system
// with one, and of the modes solved from it), the linear solve's settings (of a
// solution, and of a system whose contact springs the solves chose) and the
// modal solve's (of a mode set).
inline constexpr char kMassMatrixSetting[] = "mass_matrix";
inline constexpr char kLinearSolveSetting[] = "linear_solve";
inline constexpr char kModalSolveSetting[] = "modal_solve";

struct ModelFingerprint {
  std::string mesh;       // the mesh file's bytes
  std::string model;      // the input document's model
  std::string numbering;  // the unknowns' numbers; empty when not numbered
  // Setting name -> "KEY=value;KEY=value" as the run read them.
  std::map<std::string, std::string> settings;
  // The solve's checks of the system against its mesh (every part anchored,
  // every rigid motion held) passed on the vouched system; a solve that
  // has no mesh to check it on relies on this.
  bool checked = false;
  // The files it vouches for: name as written in the run directory -> the
  // SHA-256 of its bytes.
  std::map<std::string, std::string> files;
};

// The setting `name` of this run, as recorded in a fingerprint.
std::string settingOf(const config::Conditions& record, const std::string& name);
// A number of a setting as recorded: the shortest text that reads back as
// the same double, so every spelling of one value gives one text.
std::string settingNumberText(double value);
// A setting's text built key by key: "KEY=value;KEY=value", one token, the
// keys in a fixed order.
class SettingText {
 public:
  SettingText& add(const char* key, const std::string& value);
  SettingText& add(const char* key, int value) { return add(key, std::to_string(value)); }
  SettingText& add(const char* key, double value) { return add(key, settingNumberText(value)); }
  SettingText& addPoint(const char* key, const std::array<double, 2>& point) {
    return add(key, settingNumberText(point[0]) + "," + settingNumberText(point[1]));
  }
  // A switch as the links read it: 0 off, any other value on.
  SettingText& addSwitch(const char* key, int value) { return add(key, value != 0 ? 1 : 0); }
  std::string text;
};
// The KEY=value pairs of a setting's text in its order ("" for a pair
// without "=").
std::vector<std::pair<std::string, std::string>> settingKeyValues(const std::string& text);
// `fingerprint` with the settings `names` of this run: what a step that
// reads a hand-over asks of it.
ModelFingerprint withSettings(ModelFingerprint fingerprint, const config::Conditions& record,
                              const std::vector<std::string>& names);

// The name a fingerprint records a file under: "./RHS.mm" and "RHS.mm"
// name one file.
std::string fileKey(const std::string& name);
// Whether one of `names` names the file `path` names: as a fingerprint
// records it, or as the file system finds it (a link, an absolute path).
bool namesOneOf(const std::vector<std::string>& names, const std::string& path);

// The files each fingerprint vouches for, under the names their steps
// write them: the system build's hand-over but its text matrix "matrix.mm"
// (the mass matrix in modal runs), the linear solve's solution and the
// modal solve's modes that the frequency response reads.
std::vector<std::string> systemHandOverFiles();
std::vector<std::string> solutionHandOverFiles();
std::vector<std::string> modalHandOverFiles();

// The mesh and model of this run's input (numbering empty); the mesh empty
// when the mesh file cannot be read.
ModelFingerprint currentModel(const std::string& inputPath, const std::string& meshPath);

// While one is alive, currentModel() digests each input and mesh path once
// and gives the same fingerprint again: a run's steps ask for it many
// times, and the mesh file may run to hundreds of megabytes. A run's
// controller holds one for the run's length; the run reads its document
// and mesh once and writes over neither.
class ModelDigestsOfRun {
 public:
  ModelDigestsOfRun();
  ~ModelDigestsOfRun();
  ModelDigestsOfRun(const ModelDigestsOfRun&) = delete;
  ModelDigestsOfRun& operator=(const ModelDigestsOfRun&) = delete;

 private:
  friend ModelFingerprint currentModel(const std::string& inputPath, const std::string& meshPath);
  ModelDigestsOfRun* outer;
  std::map<std::pair<std::string, std::string>, ModelFingerprint> models;
};
// The numbering of the unknowns as the mesh's nodes carry them.
std::string numberingFingerprint(const fem::Mesh& mesh);

// False when the file is missing or not a fingerprint.
bool readFingerprint(const char* path, ModelFingerprint& fingerprint);
// A file that cannot be written whole ends the run.
void writeFingerprint(const char* path, const ModelFingerprint& fingerprint);
// Adds the digest of each of `files` that exists (a step that did not
// write a file leaves it unvouched).
void vouchFor(ModelFingerprint& fingerprint, const std::vector<std::string>& files);
// A force mapping hands its reduced vectors to a frequency response of this
// or a later run: adds the digests of `files` that exist to
// vibration_fingerprint with the settings `now` records, keeping the
// entries of one made for the same model whose files are still there and
// whose settings `now` does not change (another model's entries vouch for
// nothing of this one).
void vouchForForceTables(const ModelFingerprint& now, const std::vector<std::string>& files);
// Copies the system's mesh, model and numbering to a result solved from
// that system, vouching for the result's files; with no system fingerprint
// the result gets none.
// `resultSettings` are the settings of this run that shaped the result.
void passFingerprint(const char* systemPath, const char* resultPath, const std::vector<std::string>& resultFiles,
                     const std::map<std::string, std::string>& resultSettings = {});

// Empty when stored and now describe the same mesh and model (and the same
// numbering when both carry one, and the same value of each setting both
// record); else what differs.
std::string fingerprintDifference(const ModelFingerprint& stored, const ModelFingerprint& now);
// Empty when each setting `now` records that stored records too has the
// same value; else which key of which setting differs.
std::string settingsDifference(const ModelFingerprint& stored, const ModelFingerprint& now);
// Empty when each of `reads` that exists has the bytes the stored
// fingerprint (read from fingerprintFile) vouches for; else which file is
// not vouched for or differs.
std::string vouchedFileDifference(const ModelFingerprint& stored, const char* fingerprintFile,
                                  const std::vector<std::string>& reads);

}  // namespace controller
