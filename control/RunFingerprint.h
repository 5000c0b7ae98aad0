#pragma once
// What a system, a solution or a mode set handed between runs was made for:
// the mesh file, the model the input document describes (conditions,
// materials, sources; not the switches, the solver settings, the output
// format or the vibration links' settings) and the numbering of the
// unknowns. Each hand-over file is stored with one, and a step that reads a
// hand-over against its own model refuses one made for another.
#include <string>

namespace fem {
class Mesh;
}

namespace controller {

// The fingerprint files, each beside the hand-over it describes.
inline constexpr char kSystemFingerprintFile[] = "system_fingerprint";
inline constexpr char kSolutionFingerprintFile[] = "solution_fingerprint";
inline constexpr char kModalFingerprintFile[] = "modal_fingerprint";

struct ModelFingerprint {
  std::string mesh;       // the mesh file's bytes
  std::string model;      // the input document's model
  std::string numbering;  // the unknowns' numbers; empty when not numbered
};

// The mesh and model of this run's input (numbering empty); the mesh empty
// when the mesh file cannot be read.
ModelFingerprint currentModel(const std::string& inputPath, const std::string& meshPath);
// The numbering of the unknowns as the mesh's nodes carry them.
std::string numberingFingerprint(const fem::Mesh& mesh);

// False when the file is missing or not a fingerprint.
bool readFingerprint(const char* path, ModelFingerprint& fingerprint);
// A file that cannot be written whole ends the run.
void writeFingerprint(const char* path, const ModelFingerprint& fingerprint);
// Copies the system's fingerprint to a result solved from that system; with
// no system fingerprint the result gets none.
void passFingerprint(const char* systemPath, const char* resultPath);

// Empty when stored and now describe the same mesh and model (and the same
// numbering when both carry one); else what differs.
std::string fingerprintDifference(const ModelFingerprint& stored, const ModelFingerprint& now);

}  // namespace controller
