#include "post/ModalFrequencyResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/config/Conditions.h"
#include "core/elements/Potential.h"
#include "core/io/CsvCell.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"
#include "input/DeclaredDomains.h"
#include "linalg/CyclicModeExpansion.h"
#include "post/CyclicSignFamilies.h"
#include "post/SectorForceParity.h"
#include "linalg/CircleAngle.h"
#include "post/ChainTables.h"
#include "post/MotorNvhCsv.h"
#include "post/MotorNvhStepFiles.h"
#include "post/RunStepFiles.h"

namespace motor_nvh {

using math::kTwoPi;

const char* const kFrequencyResponseFiles[3] = {io::kResponseSummaryTable.file, io::kModalParticipationTable.file,
                                                io::kResponseVectorsTable.file};

namespace {

const char kTag[] = "MOTOR_NVH_FREQUENCY_RESPONSE";
// Mode shapes are held densely, one value per unknown and mode; beyond this
// many values the mode file cannot be meant for this model.
const double kMaxShapeValues = 5e8;
// A mode's generalized mass divides its force: one of 0 or below (a table
// not of mass-normalized modes) is held at this.
const double kSmallestModalMass = 1e-300;
// Both modal tables print a mode's frequency to 16 digits: a row of the
// expansion table further from it than rounding belongs to other modes.
const double kSameModeFrequency = 1e-12;

using Complex = std::complex<double>;

struct ModalMode {
  int mode_id = 0;
  double lambda = 0.0;
  double omega_rad_s = 0.0;
  double frequency_hz = 0.0;
  double generalized_mass = 1.0;
  int cyclic_sign = 1;  // of a sector's mode: +1 periodic, -1 anti-periodic
  std::vector<double> shape;
};

struct ForceCase {
  int step_no = 0;
  int sub_step_no = 0;
  int block_step_no = 0;
  double source_value = 0.0;
  double frequency_hz = 0.0;
  double harmonic_frequency_hz = 0.0;  // its time column: a harmonic's own frequency
  // The summed force per unknown index (dof_id - 1); only the unknowns the
  // file names, so memory follows the file and not cases times unknowns.
  std::map<int, Complex> forces;
};

struct ModalContribution {
  int mode_id = 0;
  double frequency_hz = 0.0;
  double zeta = 0.0;
  Complex force;
  Complex coordinate;
  double participation_abs = 0.0;
};

bool isDisplacementUnknown(fem::Variable::VARIABLE_TYPE type) {
  return type == fem::Variable::DISPLACEMENT_X_UNKNOWN || type == fem::Variable::DISPLACEMENT_Y_UNKNOWN ||
         type == fem::Variable::DISPLACEMENT_Z_UNKNOWN;
}

int countStructuralUnknowns(const fem::Mesh& mesh) {
  int count = 0;
  if (mesh.nodeSet == nullptr || mesh.nodeSet->nodes == nullptr) return 0;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    if (node.potential == nullptr) continue;
    for (const fem::Variable& v : node.potential->variables)
      if (isDisplacementUnknown(v.type)) count = std::max(count, v.number());
  }
  return count;
}

void logSkipped(int count, const char* what) {
  if (count > 0) utility::Checker::printCheck("%s: skipped %d %s\n", kTag, count, what);
}

bool readModeTable(const std::string& path, std::vector<ModalMode>& modes) {
  const bool opened = readTable(kModeTableKey, path,
                                {"mode_id", "lambda", "omega_rad_s", "frequency_hz", "generalized_mass"},
                                [&](const CsvRow& cells) {
    ModalMode mode;
    mode.mode_id = cells.integer(0);
    mode.lambda = cells.real(1);
    mode.omega_rad_s = cells.real(2);
    mode.frequency_hz = cells.real(3);
    mode.generalized_mass = cells.real(4);
    if (mode.mode_id <= 0) return;
    mode.generalized_mass = std::max(mode.generalized_mass, kSmallestModalMass);
    modes.push_back(mode);
  });
  return opened && !modes.empty();
}

bool readModeShapes(const std::string& path, fem::Mesh& mesh, int numUnknowns, std::vector<ModalMode>& modes) {
  std::map<int, size_t> modeIndex;
  for (size_t i = 0; i < modes.size(); ++i) modeIndex[modes[i].mode_id] = i;
  std::map<int, const fem::Node*> nodeIndex;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) nodeIndex[mesh.nodeSet->nodes[i].id] = &mesh.nodeSet->nodes[i];
  const fem::Variable::VARIABLE_TYPE kinds[3] = {fem::Variable::DISPLACEMENT_X_UNKNOWN,
                                                 fem::Variable::DISPLACEMENT_Y_UNKNOWN,
                                                 fem::Variable::DISPLACEMENT_Z_UNKNOWN};
  return readTable(kModeShapeKey, path, {"mode_id", "node_id", "ux", "uy", "uz"}, [&](const CsvRow& cells) {
    const auto mode = modeIndex.find(cells.integer(0));
    const auto node = nodeIndex.find(cells.integer(1));
    const double values[3] = {cells.real(2), cells.real(3), cells.real(4)};
    if (mode == modeIndex.end() || node == nodeIndex.end() || node->second->potential == nullptr) return;
    std::vector<double>& shape = modes[mode->second].shape;
    for (int c = 0; c < 3; ++c) {
      const fem::Variable* v = node->second->potential->findVariable(kinds[c]);
      if (v != nullptr && v->number() >= 1 && v->number() <= numUnknowns) shape[v->number() - 1] = values[c];
    }
  });
}

// The force cases of the reduced force vectors, in ascending frequency.
// Lines of one (step, sub step, block step) sum per unknown; the first line
// of a case fixes its frequency. Cases whose frequency is not finite (a
// FREQUENCY_SCALE times a large step number) cannot be ordered or solved and
// are left out with their count.
bool readReducedForces(const std::string& path, int numUnknowns, int frequencySource, double frequencyScale,
                       double frequencyOffset, std::vector<ForceCase>& cases) {
  cases.clear();
  std::map<std::tuple<int, int, int>, size_t> caseIndex;
  std::vector<bool> usable;
  const bool opened = readTable(kReducedForceKey, path,
                                {"step_no", "sub_step_no", "block_step_no", "time", "dof_id", "value_real",
                                 "value_imag"},
                                [&](const CsvRow& cells) {
    const int step = cells.integer(0), subStep = cells.integer(1), blockStep = cells.integer(2);
    const double time = cells.real(3);
    const int dof = cells.integer(4);
    const Complex value(cells.real(5), cells.real(6));
    if (dof < 1 || dof > numUnknowns) return;
    const auto key = std::make_tuple(step, subStep, blockStep);
    auto found = caseIndex.find(key);
    if (found == caseIndex.end()) {
      ForceCase fresh;
      fresh.step_no = step;
      fresh.sub_step_no = subStep;
      fresh.block_step_no = blockStep;
      fresh.source_value = frequencySource == 0 ? time : frequencySource == 1 ? step : blockStep;
      fresh.frequency_hz = fresh.source_value * frequencyScale + frequencyOffset;
      fresh.harmonic_frequency_hz = time;
      usable.push_back(std::isfinite(fresh.frequency_hz));
      cases.push_back(std::move(fresh));
      found = caseIndex.emplace(key, cases.size() - 1).first;
    }
    cases[found->second].forces[dof - 1] += value;
  });
  std::vector<ForceCase> kept;
  int badCases = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (usable[i])
      kept.push_back(std::move(cases[i]));
    else
      ++badCases;
  }
  cases = std::move(kept);
  logSkipped(badCases, "force cases whose frequency is not finite");
  std::stable_sort(cases.begin(), cases.end(),
                   [](const ForceCase& a, const ForceCase& b) { return a.frequency_hz < b.frequency_hz; });
  return opened;
}

std::string caseName(const ForceCase& c) {
  return "step " + std::to_string(c.step_no) + " (sub step " + std::to_string(c.sub_step_no) + ", block step " +
         std::to_string(c.block_step_no) + ")";
}

// The cyclic sign of every mode of a sector, from the expansion table its
// modal run wrote: a mode takes the row of its id at its frequency. True
// when every mode found one; otherwise the response cannot be split by
// family, and the user is told that the order analysis copies it with
// EXPANSION_SIGN alone.
bool assignCyclicSigns(const std::string& modeTable, std::vector<ModalMode>& modes) {
  std::vector<ModeCyclicSign> rows;
  std::string missing;
  if (!readModeCyclicSigns(solver::kCyclicExpansionTable, rows)) {
    missing = std::string(solver::kCyclicExpansionTable) + " cannot be opened";
  } else {
    std::map<int, const ModeCyclicSign*> byId;
    for (const ModeCyclicSign& row : rows) byId[row.mode_id] = &row;
    for (ModalMode& mode : modes) {
      const auto it = byId.find(mode.mode_id);
      if (it != byId.end() && std::fabs(it->second->frequency_hz - mode.frequency_hz) <=
                                  kSameModeFrequency * std::max(std::fabs(mode.frequency_hz), 1.0)) {
        mode.cyclic_sign = it->second->sign;
        continue;
      }
      char text[160];
      std::snprintf(text, sizeof text, "mode %d at %.6e Hz has no row in %s", mode.mode_id, mode.frequency_hz,
                    solver::kCyclicExpansionTable);
      missing = text;
      break;
    }
  }
  if (missing.empty()) return true;
  for (ModalMode& mode : modes) mode.cyclic_sign = 1;
  utility::warn(std::string(kTag) + ": the modes of " + modeTable + " carry no cyclic sign (" + missing +
                "): the response is handed on without its split by sign family, and the order analysis copies it "
                "around the circle with EXPANSION_SIGN alone, which is wrong where periodic and anti-periodic "
                "modes both respond");
  return false;
}

// A mode of cyclic sign 0 changes sign from cut to cut and does not close
// around the circle: no mode of the whole machine, so the response sums
// none of it.
void leaveOutModesOfTheSectorOnly(std::vector<ModalMode>& modes) {
  std::vector<ModalMode> kept;
  for (ModalMode& mode : modes) {
    if (mode.cyclic_sign != 0) {
      kept.push_back(std::move(mode));
      continue;
    }
    utility::Checker::printCheck(
        "%s: mode %d (%.6e Hz) has cyclic_sign 0 in %s: it changes sign from cut to cut and does not close "
        "around the circle, so it is no mode of the whole machine and is left out of the response\n",
        kTag, mode.mode_id, mode.frequency_hz, solver::kCyclicExpansionTable);
  }
  modes = std::move(kept);
}

// The links after the response keep one result per frequency: two force
// cases at one frequency would lose one of them there. Cases are sorted.
bool requireOneCasePerFrequency(const std::vector<ForceCase>& cases, const std::string& path, int source) {
  static const char* const sources[3] = {"the step time", "the step number", "the block step number"};
  for (std::size_t k = 1; k < cases.size(); ++k) {
    if (cases[k].frequency_hz != cases[k - 1].frequency_hz) continue;
    char frequency[40];
    std::snprintf(frequency, sizeof frequency, "%g", cases[k].frequency_hz);
    utility::report("%s: %s: the force cases of %s and %s both fall at %s Hz (FREQUENCY_SOURCE %d, %s); each "
                    "frequency takes one force case, since the later links keep one result per frequency\n",
                    kTag, path.c_str(), caseName(cases[k - 1]).c_str(), caseName(cases[k]).c_str(), frequency, source,
                    sources[source >= 0 && source <= 2 ? source : 2]);
    return false;
  }
  return true;
}

// FREQUENCY_SOURCE by name: 0, 1 and any other value.
const char* const kSourceNames[3] = {"TIME", "STEP_NO", "BLOCK_STEP_NO"};

int sourceIndex(int frequencySource) { return frequencySource == 0 || frequencySource == 1 ? frequencySource : 2; }

double dampingRatio(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, const ModalMode& mode) {
  return modalDampingRatio(s, mode.omega_rad_s);
}

// Negative Rayleigh coefficients (a two-frequency fit gives them) are a
// model as long as every mode the response uses has a ratio of 0 or more; a
// negative ratio would feed the mode energy instead of taking it away.
bool requireDampedModes(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, const std::vector<ModalMode>& modes) {
  for (const ModalMode& mode : modes) {
    const double zeta = dampingRatio(s, mode);
    if (zeta >= 0.0) continue;
    utility::report("%s: 13_Boundary_Conditions/%s/RAYLEIGH_ALPHA %.15g and RAYLEIGH_BETA %.15g give mode %d "
                    "(%.6g Hz) the damping ratio %.6g; a damping ratio is not negative\n",
                    kTag, kTag, s.RAYLEIGH_ALPHA, s.RAYLEIGH_BETA, mode.mode_id, mode.frequency_hz, zeta);
    return false;
  }
  return true;
}

// The run's force mapping transforms its time steps into harmonics, yet
// the response reads the time steps, each as a force case at the frequency
// FREQUENCY_SOURCE gives it: say so, naming the keys that give the
// response to the harmonics instead.
void warnOfTimeStepsBesideTheirSpectrum(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_NODAL_FORCE& mapping = nvh.motor_nvh_nodal_force;
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = nvh.motor_nvh_frequency_response;
  if (mapping.ENABLED == 0 || mapping.TIME_FFT == 0) return;
  std::error_code error;
  if (s.REDUCED_FORCE_FILE != kNodalForceReducedFile &&
      !std::filesystem::equivalent(s.REDUCED_FORCE_FILE, kNodalForceReducedFile, error))
    return;
  utility::warn(std::string(kTag) + ": TIME_FFT of MOTOR_NVH_NODAL_FORCE writes the force harmonics to " +
                kNodalForceSpectrumFile + ", but REDUCED_FORCE_FILE names the time steps " + s.REDUCED_FORCE_FILE +
                ": the response takes each time step as a force case at the frequency FREQUENCY_SOURCE " +
                kSourceNames[sourceIndex(s.FREQUENCY_SOURCE)] +
                " gives it; for the response to the harmonics, set REDUCED_FORCE_FILE \"" +
                kNodalForceSpectrumFile + "\" and FREQUENCY_SOURCE \"TIME\"");
}

// The unknowns the response is computed for; 0 (after the reason) when the
// mesh has none.
int structuralUnknownsOf(const fem::Mesh* mesh) {
  if (mesh == nullptr) {
    utility::report("%s: skipped because mesh is null.\n", kTag);
    return 0;
  }
  const int N = mesh->nodeSet != nullptr && mesh->nodeSet->nodes != nullptr && mesh->nodeSet->no_nodes >= 1
                    ? countStructuralUnknowns(*mesh)
                    : 0;
  if (N < 1) utility::report("%s: no structural unknowns are available.\n", kTag);
  return N;
}

// The modes that respond, each with its shape over the N unknowns and, on a
// cyclic sector whose modes all carry a sign, that sign (`split`). The
// frequency of the last mode solved bounds the modal truncation, whether or
// not each mode is a mode of the whole machine.
struct ModeSet {
  std::vector<ModalMode> modes;
  double lastModeFrequency = 0.0;
  bool split = false;
  // On a sector, each mode is driven by the force's part of its family's
  // parity about the middle ray.
  std::unique_ptr<SectorForceParity> parity;
};

bool readModeSet(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, fem::Mesh& mesh, int N, ModeSet& set) {
  std::vector<ModalMode>& modes = set.modes;
  if (!readModeTable(s.MODAL_FREQUENCY_FILE, modes)) {
    utility::report("%s: failed to read %s\n", kTag, s.MODAL_FREQUENCY_FILE.c_str());
    return false;
  }
  if (!requireDampedModes(s, modes)) return false;
  if (static_cast<double>(modes.size()) * N > kMaxShapeValues) {
    utility::report("%s: %zu modes of %d unknowns in %s are more than this link holds in memory.\n", kTag,
                    modes.size(), N, s.MODAL_FREQUENCY_FILE.c_str());
    return false;
  }
  for (ModalMode& mode : modes) mode.shape.assign(N, 0.0);
  if (!readModeShapes(s.MODAL_MODE_FILE, mesh, N, modes)) {
    utility::report("%s: failed to read %s\n", kTag, s.MODAL_MODE_FILE.c_str());
    return false;
  }
  set.lastModeFrequency = modes.back().frequency_hz;
  set.split = cyclicSectorDetected() && assignCyclicSigns(s.MODAL_FREQUENCY_FILE, modes);
  if (set.split) leaveOutModesOfTheSectorOnly(modes);
  if (set.split) set.parity = std::make_unique<SectorForceParity>(mesh);
  if (!modes.empty()) return true;
  utility::report("%s: every mode of %s has cyclic_sign 0 in %s: none is a mode of the whole machine to respond\n",
                  kTag, s.MODAL_FREQUENCY_FILE.c_str(), solver::kCyclicExpansionTable);
  return false;
}

// True when REDUCED_FORCE_FILE is the force harmonics of TIME_FFT: each
// case a harmonic, its index in block_step_no and its frequency in time.
bool readsForceHarmonics(const std::string& path) {
  std::error_code error;
  return path == kNodalForceSpectrumFile || std::filesystem::equivalent(path, kNodalForceSpectrumFile, error);
}

// The time spectrum prints each harmonic's frequency to 16 digits, from a
// base frequency that time steps of 7 printed digits fix to about 1e-7: a
// frequency the settings give within this much of it is the harmonic's.
const double kSameHarmonicFrequency = 1e-6;

// A harmonic's frequency is what the spectrum wrote in its time column;
// frequencies FREQUENCY_SOURCE, FREQUENCY_SCALE and FREQUENCY_OFFSET give
// otherwise would respond to each harmonic at a frequency it does not have.
// Harmonic 0 is the mean load, no vibration: it takes FFT_REMOVE_DC.
bool requireHarmonicFrequencies(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, const std::vector<ForceCase>& cases) {
  for (const ForceCase& c : cases) {
    if (c.block_step_no == 0 && !(c.harmonic_frequency_hz > 0.0)) {
      utility::report("%s: REDUCED_FORCE_FILE \"%s\" holds harmonic 0 of TIME_FFT (%s), the mean load at %.15g Hz: "
                      "it is no vibration for a mode to respond to; set FFT_REMOVE_DC 1 of MOTOR_NVH_NODAL_FORCE so "
                      "that the force harmonics start at harmonic 1\n",
                      kTag, s.REDUCED_FORCE_FILE.c_str(), caseName(c).c_str(), c.harmonic_frequency_hz);
      return false;
    }
  }
  for (const ForceCase& c : cases) {
    const double table = c.harmonic_frequency_hz;
    if (std::fabs(c.frequency_hz - table) <=
        kSameHarmonicFrequency * std::max(std::fabs(c.frequency_hz), std::fabs(table)))
      continue;
    utility::report("%s: REDUCED_FORCE_FILE \"%s\" holds the force harmonics of TIME_FFT, harmonic %d at %.15g Hz "
                    "(its time column), but FREQUENCY_SOURCE %s (%.15g) x FREQUENCY_SCALE %.15g + FREQUENCY_OFFSET "
                    "%.15g puts it at %.15g Hz; set FREQUENCY_SOURCE \"TIME\" with FREQUENCY_SCALE 1 and "
                    "FREQUENCY_OFFSET 0 so that each harmonic responds at its own frequency\n",
                    kTag, s.REDUCED_FORCE_FILE.c_str(), c.block_step_no, table,
                    kSourceNames[sourceIndex(s.FREQUENCY_SOURCE)], c.source_value, s.FREQUENCY_SCALE,
                    s.FREQUENCY_OFFSET, c.frequency_hz);
    return false;
  }
  return true;
}

// The force cases in ascending frequency, one per frequency and each above
// 0 Hz, where no mode would respond to a force the file holds.
bool readForceCases(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, int N, std::vector<ForceCase>& cases) {
  if (!readReducedForces(s.REDUCED_FORCE_FILE, N, s.FREQUENCY_SOURCE, s.FREQUENCY_SCALE, s.FREQUENCY_OFFSET, cases) ||
      cases.empty()) {
    utility::report("%s: failed to read %s\n", kTag, s.REDUCED_FORCE_FILE.c_str());
    return false;
  }
  if (readsForceHarmonics(s.REDUCED_FORCE_FILE) && !requireHarmonicFrequencies(s, cases)) return false;
  if (!requireOneCasePerFrequency(cases, s.REDUCED_FORCE_FILE, s.FREQUENCY_SOURCE)) return false;
  // The cases are in ascending frequency, so the first is the lowest.
  if (cases.front().frequency_hz > 0.0) return true;
  static const char* const kColumns[] = {"time", "step number", "block step number"};
  const ForceCase& low = cases.front();
  utility::report("%s: %s of %s has the frequency %.15g Hz (its %s %.15g x FREQUENCY_SCALE %.15g + "
                  "FREQUENCY_OFFSET %.15g): a force frequency must be above 0; give FREQUENCY_SCALE and "
                  "FREQUENCY_OFFSET that put every record above 0 Hz\n",
                  kTag, caseName(low).c_str(), s.REDUCED_FORCE_FILE.c_str(), low.frequency_hz,
                  kColumns[sourceIndex(s.FREQUENCY_SOURCE)], low.source_value, s.FREQUENCY_SCALE,
                  s.FREQUENCY_OFFSET);
  return false;
}

// The link's three files, open with their header lines written; the
// response vectors only when asked for, with the split's columns on a
// sector's modes.
struct ResponseFiles {
  CsvOutput summary{kFrequencyResponseFiles[0]};
  CsvOutput participation{kFrequencyResponseFiles[1]};
  std::unique_ptr<CsvOutput> response;

  bool open(bool writeResponse, bool split) {
    if (writeResponse) response = std::make_unique<CsvOutput>(kFrequencyResponseFiles[2]);
    for (const CsvOutput* out : {&summary, &participation, response.get()}) {
      if (out == nullptr || out->isOpen()) continue;
      utility::report("%s: failed to open output CSV files.\n", kTag);
      utility::report("%s: cannot create %s\n", kTag, out->name());
      return false;
    }
    std::fprintf(summary.get(), "%s\n", kResponseSummaryTable.header);
    std::fprintf(participation.get(), "%s\n", kModalParticipationTable.header);
    if (response)
      std::fprintf(response->get(), "%s%s%s\n", kResponseVectorsTable.header, split ? "," : "",
                   split ? kResponseSplitColumns : "");
    return true;
  }

  bool close() {
    return response ? closeOutputs(kTag, {&summary, &participation, response.get()})
                    : closeOutputs(kTag, {&summary, &participation});
  }
};

// The response to one force case: the modes superposed, each with its
// modal force and coordinate, and on a sector the parts of the periodic
// and the anti-periodic family.
struct CaseResponse {
  std::vector<Complex> u;
  std::vector<Complex> family[2];
  double energy = 0.0;
  std::vector<ModalContribution> contributions;  // by descending |q|
};

CaseResponse superposeModes(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, const ModeSet& set, int N,
                            const ForceCase& fc, int& resonances) {
  const double f = fc.frequency_hz;
  const double omega = kTwoPi * f;
  CaseResponse r;
  r.u.assign(N, Complex());
  if (set.split) r.family[0].assign(N, Complex()), r.family[1].assign(N, Complex());
  r.contributions.reserve(set.modes.size());
  std::map<int, Complex> byParity[2];
  if (set.parity) set.parity->split(fc.forces, byParity[0], byParity[1]);
  for (const ModalMode& mode : set.modes) {
    const double zeta = dampingRatio(s, mode);
    Complex force;
    for (const auto& entry : set.parity ? byParity[mode.cyclic_sign > 0 ? 0 : 1] : fc.forces)
      force += mode.shape[entry.first] * entry.second;
    const double M = mode.generalized_mass;
    const Complex D((mode.lambda - omega * omega) * M, 2.0 * zeta * mode.omega_rad_s * omega * M);
    Complex q;
    if (std::abs(D) > 0.0) {
      q = force / D;
    } else if (std::abs(force) > 0.0) {
      // An undamped mode driven exactly at its resonance has no finite
      // response; the modal coordinate stays 0, but the user must know this
      // case's result leaves that mode out.
      ++resonances;
      utility::warn(std::string(kTag) + ": mode " + std::to_string(mode.mode_id) +
                    " is undamped and driven exactly at its resonance at " + std::to_string(f) +
                    " Hz; its response is left out (set to 0).");
    }
    for (int k = 0; k < N; ++k) r.u[k] += mode.shape[k] * q;
    if (set.split) {
      std::vector<Complex>& part = r.family[mode.cyclic_sign > 0 ? 0 : 1];
      for (int k = 0; k < N; ++k) part[k] += mode.shape[k] * q;
    }
    r.contributions.push_back({mode.mode_id, mode.frequency_hz, zeta, force, q, 0.0});
    r.energy += std::norm(q);
  }
  double sum = 0.0;
  for (const ModalContribution& c : r.contributions) sum += std::abs(c.coordinate);
  for (ModalContribution& c : r.contributions) c.participation_abs = sum > 0.0 ? std::abs(c.coordinate) / sum : 0.0;
  std::stable_sort(r.contributions.begin(), r.contributions.end(),
                   [](const ModalContribution& a, const ModalContribution& b) {
                     return std::abs(a.coordinate) > std::abs(b.coordinate);
                   });
  return r;
}

// Writes the case's response vectors (velocity i omega u), its summary line
// and its leading modal participations.
void writeCase(ResponseFiles& files, const ForceCase& fc, const CaseResponse& r, int top, bool truncated) {
  const double f = fc.frequency_hz;
  const double omega = kTwoPi * f;
  const int N = static_cast<int>(r.u.size());
  double maxDisplacement = 0.0, maxVelocity = 0.0;
  for (int k = 0; k < N; ++k) {
    const Complex& u = r.u[static_cast<size_t>(k)];
    const Complex v(-omega * u.imag(), omega * u.real());
    if (files.response) {
      FILE* out = files.response->get();
      std::fprintf(out, "%.15e,%d,%.15e,%.15e,%.15e,%.15e", f, k + 1, u.real(), u.imag(), v.real(), v.imag());
      for (const std::vector<Complex>& part : r.family) {
        if (part.empty()) continue;
        const Complex w = part[static_cast<size_t>(k)];
        std::fprintf(out, ",%.15e,%.15e,%.15e,%.15e", w.real(), w.imag(), -omega * w.imag(), omega * w.real());
      }
      std::fputc('\n', out);
    }
    maxDisplacement = std::max(maxDisplacement, std::abs(u));
    maxVelocity = std::max(maxVelocity, std::abs(v));
  }
  static const std::string truncationCell = io::csvCell("modal_truncation_check");
  const ModalContribution& dominant = r.contributions.front();
  std::fprintf(files.summary.get(), "%.15e,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%d,%.15e,%s\n", f, fc.step_no,
               fc.sub_step_no, fc.block_step_no, fc.source_value, maxDisplacement, maxVelocity, r.energy,
               dominant.mode_id, dominant.frequency_hz, truncated ? truncationCell.c_str() : "");
  const size_t lines = std::min(r.contributions.size(), static_cast<size_t>(top));
  for (size_t i = 0; i < lines; ++i) {
    const ModalContribution& c = r.contributions[i];
    std::fprintf(files.participation.get(),
                 "%.15e,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", f, c.mode_id,
                 c.frequency_hz, c.zeta, c.force.real(), c.force.imag(), std::abs(c.force), c.coordinate.real(),
                 c.coordinate.imag(), std::abs(c.coordinate), c.participation_abs,
                 std::atan2(c.coordinate.imag(), c.coordinate.real()));
  }
}

// Modes are truncated: a force case above this share of the last mode's
// frequency is answered without the modes above it, and says so.
const double kTruncationShare = 2.0 / 3.0;

bool runModalFrequencyResponse(fem::Mesh* mesh) {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = conditions.motor_nvh_input.motor_nvh_frequency_response;
  const int N = structuralUnknownsOf(mesh);
  if (N < 1) return false;
  ModeSet set;
  if (!readModeSet(s, *mesh, N, set)) return false;
  warnOfTimeStepsBesideTheirSpectrum(conditions.motor_nvh_input);
  std::vector<ForceCase> cases;
  if (!readForceCases(s, N, cases)) return false;

  ResponseFiles files;
  if (!files.open(s.WRITE_REDUCED_RESPONSE != 0, set.split)) return false;
  const int top = io::raisedToDeclaredFloor(
      io::settings::declaredKey("13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE", "TOP_MODES"), s.TOP_MODES);
  int resonances = 0;
  for (const ForceCase& fc : cases) {
    const CaseResponse r = superposeModes(s, set, N, fc, resonances);
    const bool truncated = set.lastModeFrequency > 0.0 && fc.frequency_hz > set.lastModeFrequency * kTruncationShare;
    writeCase(files, fc, r, top, truncated);
  }
  const bool writeResponse = files.response != nullptr;
  if (!files.close()) return false;
  if (resonances > 0)
    utility::Checker::printCheck("%s: %d undamped modes were driven exactly at resonance\n", kTag, resonances);
  utility::Outputter::printOutput("%s: response cases = %d\n", kTag, static_cast<int>(cases.size()));
  utility::Checker::printCheck(
      "%s: files = motor_nvh_frequency_response_summary.csv, motor_nvh_modal_participation.csv%s\n", kTag,
      writeResponse ? ", motor_nvh_response_reduced_vectors.csv" : "");
  return true;
}

}  // namespace

double modalDampingRatio(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, double omega) {
  if (s.DAMPING_TYPE == 1 && omega > 0.0) return s.RAYLEIGH_ALPHA / (2.0 * omega) + 0.5 * s.RAYLEIGH_BETA * omega;
  return s.DAMPING_RATIO;
}

bool runConfiguredModalFrequencyResponse(fem::Mesh* mesh) {
  if (conditions.motor_nvh_input.motor_nvh_frequency_response.ENABLED == 0) return true;
  // No earlier run's result may pass for this one's, and a failed run
  // leaves none of its own.
  StepRun step(post::stepFilesOf(conditions, io::kResponseStep, false));
  return step.finish(runModalFrequencyResponse(mesh));
}

}  // namespace motor_nvh
