/*
 * Turns the settings of the vibration chain into canonical texts of keys and values, so that
 * tables from an earlier run can be checked against the present record. The text builders feed
 * chainSettingOf and the functions that give a link its settings to record.
 * chainSettingsDifference compares such texts with a stored fingerprint and words the first
 * mismatch together with its remedy. carryEarlierTables keeps earlier files in a new fingerprint
 * as long as the settings that shaped them agree. Anything that changes a text, even a key's
 * spelling or order, makes tables recorded before look out of date.
 */
#include "control/ChainSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "control/RecordedSector.h"
#include "core/config/Conditions.h"
#include "core/io/Sha256.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/ModalFrequencyResponse.h"
#include "post/MotorNvhStepFiles.h"
#include "post/OuterBoundaryVelocity.h"

namespace controller {

namespace {

// A text of the document (a block name, a file name) as one token of a
// setting: the bytes that separate keys, values and fields, and any byte
// outside printable ASCII, as % and two hex digits.
std::string textToken(const std::string& text) {
  std::string token;
  for (const unsigned char c : text) {
    // For example, "A b" becomes "A%20b". The percent sign is escaped as well, as "%25", so an
    // escape cannot be confused with the same characters in the original text.
    if (c > ' ' && c < 0x7f && c != ';' && c != '=' && c != '%') {
      token += static_cast<char>(c);
      continue;
    }
    // Room for the percent sign, two hex digits and the terminating zero.
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", c);
    token += escape;
  }
  // A lone "%" cannot come from escaping, which puts two digits after each one, so it stands for
  // the empty text without clashing with another value.
  return token.empty() ? "%" : token;  // an empty text is a value too
}

// The force file by its bytes, not its name: a file changed since the
// forces were mapped gives other forces.
std::string forceFileValue(const std::string& path) {
  // An empty path is not hashed, and an empty digest is taken as a failure to read; both give
  // "unreadable".
  const std::string digest = path.empty() ? std::string() : io::sha256OfFile(path);
  return digest.empty() ? "unreadable" : "sha256:" + digest;
}

std::string toothForcesText(const config::TOOTH_FORCE_MAPPING& s, const std::string& forceFile) {
  // Each tooth as id:boundary:angle, the angle "-" where the boundary's own
  // direction is taken; the list in document order, as the mapping reads it.
  std::string teeth;
  // Teeth 3 and 4 on boundaries 12 and 13 without angles give "3:12:-,4:13:-". Because the list is
  // not sorted, reordering the teeth counts as a change.
  for (const config::TOOTH_FORCE_TOOTH& tooth : s.TEETH)
    teeth += (teeth.empty() ? "" : ",") + std::to_string(tooth.TOOTH_ID) + ":" + std::to_string(tooth.SMAT_ID) +
             ":" + (tooth.has_angle != 0 ? settingNumberText(tooth.ANGLE_RAD) : std::string("-"));
  return SettingText()
      .add("FORCE_FILE", forceFile)
      .addPoint("CENTER", s.CENTER)
      .add("TEETH", teeth.empty() ? "-" : teeth)
      .text;
}

// An empty block name is recorded as STRE, so leaving it out and writing STRE give the same text.
// The force file comes in as its finished value, which lets a caller hash it once for several
// texts.
std::string nodalForcesText(const config::MOTOR_NVH_NODAL_FORCE& s, const std::string& forceFile) {
  return SettingText()
      .add("FORCE_FILE", forceFile)
      .add("BLOCK_NAME", textToken(s.BLOCK_NAME.empty() ? std::string("STRE") : s.BLOCK_NAME))
      .text;
}

// Starts with the full nodal force text, so a change of force file or block also shows up as a
// change of the spectrum.
std::string spectrumText(const config::MOTOR_NVH_NODAL_FORCE& s, const std::string& forceFile) {
  return nodalForcesText(s, forceFile) + ";" +
         SettingText()
             .addSwitch("FFT_REMOVE_DC", s.FFT_REMOVE_DC)
             .add("FFT_WINDOW", s.FFT_WINDOW == 1 ? "HANN" : "RECTANGULAR")
             .addSwitch("FFT_ONE_SIDED", s.FFT_ONE_SIDED)
             .add("FFT_MAX_HARMONIC", std::max(s.FFT_MAX_HARMONIC, 0))  // 0 and below: every harmonic
             .add("FFT_FUNDAMENTAL_FREQUENCY", s.FFT_FUNDAMENTAL_FREQUENCY)
             .add("FFT_SAMPLES_PER_PERIOD", s.FFT_SAMPLES_PER_PERIOD)
             .add("FFT_FREQUENCY_SCALE", s.FFT_FREQUENCY_SCALE)
             .add("FFT_FREQUENCY_OFFSET", s.FFT_FREQUENCY_OFFSET)
             .text;
}

// REDUCED_FORCE_FILE as the name of the force mapping's table it is, or
// as given when no mapping writes it.
std::string reducedForceTable(const config::Conditions& record) {
  const std::string name = fileKey(record.motor_nvh_input.motor_nvh_frequency_response.REDUCED_FORCE_FILE);
  for (const char* table : {motor_nvh::kToothForceReducedFile, motor_nvh::kNodalForceReducedFile,
                            motor_nvh::kNodalForceSpectrumFile})
    if (name == table) return table;
  return name;
}

// The table's name comes first, followed by the keys of the setting that shaped the forces, if
// there is one. originOf relies on this mix: it sends REDUCED_FORCE_FILE to the response block and
// the other keys to the force link.
std::string responseForcesText(const config::Conditions& record, const std::string& forces) {
  const std::string table = reducedForceTable(record);
  return SettingText().add("REDUCED_FORCE_FILE", textToken(table)).text + (forces.empty() ? "" : ";" + forces);
}

// A table a link reads, by the name a fingerprint records it under: which
// table it read shapes what the link writes.
std::string tableToken(const std::string& path) { return textToken(fileKey(path)); }

std::string frequencyResponseText(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s) {
  SettingText keys;
  keys.add("MODAL_FREQUENCY_FILE", tableToken(s.MODAL_FREQUENCY_FILE))
      .add("MODAL_MODE_FILE", tableToken(s.MODAL_MODE_FILE))
      .add("DAMPING_TYPE", s.DAMPING_TYPE == 1 ? "RAYLEIGH" : "CONSTANT").add("DAMPING_RATIO", s.DAMPING_RATIO);
  // The coefficients damp only under Rayleigh damping.
  if (s.DAMPING_TYPE == 1) keys.add("RAYLEIGH_ALPHA", s.RAYLEIGH_ALPHA).add("RAYLEIGH_BETA", s.RAYLEIGH_BETA);
  static const char* const kSources[3] = {"TIME", "STEP_NO", "BLOCK_STEP_NO"};
  // Anything other than 0 or 1 is taken as BLOCK_STEP_NO, which also keeps the index inside the
  // array: a value of 7 or -1 becomes 2.
  const int source = s.FREQUENCY_SOURCE == 0 || s.FREQUENCY_SOURCE == 1 ? s.FREQUENCY_SOURCE : 2;
  return keys.add("FREQUENCY_SOURCE", kSources[source])
      .add("FREQUENCY_SCALE", s.FREQUENCY_SCALE)
      .add("FREQUENCY_OFFSET", s.FREQUENCY_OFFSET)
      .add("TOP_MODES", s.TOP_MODES)
      .text;
}

std::string outerVelocityText(const config::MOTOR_NVH_OUTER_VELOCITY& s) {
  return SettingText()
      .add("RESPONSE_FILE", tableToken(s.RESPONSE_FILE))
      .addPoint("CENTER", s.CENTER)
      .add("RADIUS_TOLERANCE_ABS", s.RADIUS_TOLERANCE_ABS)
      .add("RADIUS_TOLERANCE_REL", s.RADIUS_TOLERANCE_REL)
      .addSwitch("FULL_CIRCLE", s.FULL_CIRCLE)
      .text;
}

std::string circumferentialOrdersText(const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s) {
  SettingText keys;
  // A negative EXPANSION_SIGN means ANTI_PERIODIC, while zero and positive values both become
  // PERIODIC and so count as the same setting.
  keys.add("OUTER_VELOCITY_FILE", tableToken(s.OUTER_VELOCITY_FILE))
      .add("NUM_ANGLE_SAMPLES", s.NUM_ANGLE_SAMPLES)
      .add("MAX_ORDER", s.MAX_ORDER)
      .add("QUANTITY", s.USE_VELOCITY != 0 ? "VN" : "UN")
      .addSwitch("FULL_CIRCLE", s.FULL_CIRCLE)
      .addSwitch("EXPAND_TO_FULL_CIRCLE", s.EXPAND_TO_FULL_CIRCLE);
  // The sector and its sign are read only when the sector is copied.
  if (s.EXPAND_TO_FULL_CIRCLE != 0)
    keys.add("SOURCE_ANGLE_DEG", s.SOURCE_ANGLE_DEG)
        .add("TARGET_ANGLE_DEG", s.TARGET_ANGLE_DEG)
        .add("EXPANSION_SIGN", s.EXPANSION_SIGN < 0 ? "ANTI_PERIODIC" : "PERIODIC");
  return keys.text;
}

// The pointer refers into the caller's vector and is valid only while that vector lives unchanged.
// Null means the key is absent, which differs from a key with an empty value.
const std::string* valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
  for (const auto& pair : pairs)
    if (pair.first == key) return &pair.second;
  return nullptr;
}

// The block whose key `key` of setting `name` is, and the switches that
// make the tables anew from the link that reads that block on.
struct Origin {
  std::string block;
  std::string remedy;
};

Origin originOf(const std::string& name, const std::string& key, const config::Conditions& record) {
  const auto from = [](const char* link) { return std::string("turn on the links from ") + link + " on"; };
  if (name == kMassMatrixSetting || name == kModalSolveSetting) return {"STRUCTURAL_MODAL", from("STRUCTURAL_MODAL")};
  // Has to be tested before the general response case below, which would otherwise claim the force
  // keys too and advise turning on a link that does not remake the forces.
  if (name == kResponseForcesSetting && key != "REDUCED_FORCE_FILE") {
    const char* link = reducedForceTable(record) == motor_nvh::kToothForceReducedFile ? "TOOTH_FORCE_MAPPING"
                                                                                      : "MOTOR_NVH_NODAL_FORCE";
    return {link, std::string("turn on ") + link + " and the links from MOTOR_NVH_FREQUENCY_RESPONSE on"};
  }
  if (name == kResponseForcesSetting || name == kFrequencyResponseSetting)
    return {"MOTOR_NVH_FREQUENCY_RESPONSE", from("MOTOR_NVH_FREQUENCY_RESPONSE")};
  if (name == kOuterVelocitySetting) return {"MOTOR_NVH_OUTER_VELOCITY", from("MOTOR_NVH_OUTER_VELOCITY")};
  if (name == kCircumferentialOrdersSetting)
    return {"MOTOR_NVH_CIRCUMFERENTIAL_FFT", from("MOTOR_NVH_CIRCUMFERENTIAL_FFT")};
  if (name == kToothForcesSetting) return {"TOOTH_FORCE_MAPPING", "turn on TOOTH_FORCE_MAPPING"};
  // Reached by the two nodal force settings, and by any name not tested above.
  return {"MOTOR_NVH_NODAL_FORCE", "turn on MOTOR_NVH_NODAL_FORCE"};
}

// The settings that shaped a table the fingerprint vouches for, by its
// name; a name no link writes under is taken for the last link's.
std::vector<std::string> settingsShapingTable(const std::string& name) {
  // A reduced force table depends on one setting alone, whereas the tables of the later links
  // depend on the settings of the whole chain up to their link.
  if (name == motor_nvh::kToothForceReducedFile) return {kToothForcesSetting};
  if (name == motor_nvh::kNodalForceReducedFile) return {kNodalForcesSetting};
  if (name == motor_nvh::kNodalForceSpectrumFile) return {kNodalForceSpectrumSetting};
  for (const char* table : motor_nvh::kFrequencyResponseFiles)
    if (name == table) return settingsShapingTablesOf(VibrationLink::FREQUENCY_RESPONSE);
  for (const char* table : motor_nvh::kOuterVelocityFiles)
    if (name == table) return settingsShapingTablesOf(VibrationLink::OUTER_VELOCITY);
  return settingsShapingTablesOf(VibrationLink::CIRCUMFERENTIAL_ORDERS);
}

}  // namespace

std::string chainSettingOf(const config::Conditions& record, const std::string& name) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  if (name == kToothForcesSetting)
    return toothForcesText(nvh.tooth_force_mapping, forceFileValue(nvh.tooth_force_mapping.FORCE_FILE));
  if (name == kNodalForcesSetting)
    return nodalForcesText(nvh.motor_nvh_nodal_force, forceFileValue(nvh.motor_nvh_nodal_force.FORCE_FILE));
  if (name == kNodalForceSpectrumSetting)
    return spectrumText(nvh.motor_nvh_nodal_force, forceFileValue(nvh.motor_nvh_nodal_force.FORCE_FILE));
  if (name == kResponseForcesSetting) {
    // The name returned is empty or one of the three force settings handled above, so the call to
    // itself goes only one level deep. Force settings hash the force file each time they are asked
    // for.
    const std::string forces = settingShapingForces(nvh.motor_nvh_frequency_response.REDUCED_FORCE_FILE);
    return responseForcesText(record, forces.empty() ? "" : chainSettingOf(record, forces));
  }
  if (name == kFrequencyResponseSetting) return frequencyResponseText(nvh.motor_nvh_frequency_response);
  if (name == kOuterVelocitySetting) return outerVelocityText(nvh.motor_nvh_outer_velocity);
  if (name == kCircumferentialOrdersSetting) return circumferentialOrdersText(nvh.motor_nvh_circumferential_fft);
  return "";
}

std::map<std::string, std::string> toothForceSettings(const config::Conditions& record) {
  const config::TOOTH_FORCE_MAPPING& s = record.motor_nvh_input.tooth_force_mapping;
  return {{kToothForcesSetting, toothForcesText(s, forceFileValue(s.FORCE_FILE))}};
}

std::map<std::string, std::string> nodalForceSettings(const config::Conditions& record) {
  const config::MOTOR_NVH_NODAL_FORCE& s = record.motor_nvh_input.motor_nvh_nodal_force;
  // Hashed once and used for both texts. The spectrum setting is added only when the transform is
  // on, so its absence means this run has no spectrum to vouch for.
  const std::string forceFile = forceFileValue(s.FORCE_FILE);
  std::map<std::string, std::string> settings{{kNodalForcesSetting, nodalForcesText(s, forceFile)}};
  if (s.TIME_FFT != 0) settings[kNodalForceSpectrumSetting] = spectrumText(s, forceFile);
  return settings;
}

std::map<std::string, std::string> linkSettings(const config::Conditions& record, VibrationLink link,
                                                const std::map<std::string, std::string>& recorded) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  switch (link) {
    case VibrationLink::FREQUENCY_RESPONSE: {
      const std::string forces = settingShapingForces(nvh.motor_nvh_frequency_response.REDUCED_FORCE_FILE);
      const auto made = recorded.find(forces);
      // The text passed in recorded wins over one built from the present record, since the
      // record's force settings may have changed after the reduced table was made. Only without
      // such a text is it built from the record.
      const std::string forcesText = forces.empty()                ? ""
                                     : made != recorded.end() ? made->second
                                                              : chainSettingOf(record, forces);
      return {{kMassMatrixSetting, settingOf(record, kMassMatrixSetting)},
              {kModalSolveSetting, settingOf(record, kModalSolveSetting)},
              {kResponseForcesSetting, responseForcesText(record, forcesText)},
              {kFrequencyResponseSetting, frequencyResponseText(nvh.motor_nvh_frequency_response)},
              {kCyclicSectorSetting, cyclicSectorText(record)}};
    }
    case VibrationLink::OUTER_VELOCITY:
      return {{kOuterVelocitySetting, outerVelocityText(nvh.motor_nvh_outer_velocity)}};
    case VibrationLink::CIRCUMFERENTIAL_ORDERS:
      return {{kCircumferentialOrdersSetting, circumferentialOrdersText(nvh.motor_nvh_circumferential_fft)}};
    // The modal solve link also ends up here and gets no settings from this function.
    default:
      return {};
  }
}

std::vector<std::string> settingsShapingTablesOf(VibrationLink link) {
  // The list grows along the chain: OUTER_VELOCITY gives the mass matrix, modal solve, response
  // forces, frequency response and outer velocity settings. The order matters to
  // chainSettingsDifference, which reports the first name that differs, so the earliest cause in
  // the chain is named.
  std::vector<std::string> names{kMassMatrixSetting, kModalSolveSetting};
  if (link == VibrationLink::MODAL_SOLVE) return names;
  names.insert(names.end(), {kResponseForcesSetting, kFrequencyResponseSetting});
  if (link == VibrationLink::FREQUENCY_RESPONSE) return names;
  names.push_back(kOuterVelocitySetting);
  if (link == VibrationLink::OUTER_VELOCITY) return names;
  names.push_back(kCircumferentialOrdersSetting);
  return names;
}

std::string settingShapingForces(const std::string& reducedForceFile) {
  // An empty result means that none of the chain's mappings writes the file; callers test for it
  // before looking up a setting.
  const std::string name = fileKey(reducedForceFile);
  if (name == motor_nvh::kToothForceReducedFile) return kToothForcesSetting;
  if (name == motor_nvh::kNodalForceReducedFile) return kNodalForcesSetting;
  if (name == motor_nvh::kNodalForceSpectrumFile) return kNodalForceSpectrumSetting;
  return "";
}

std::string chainSettingsDifference(const ModelFingerprint& stored, const config::Conditions& record,
                                    const std::vector<std::string>& names, std::string& remedy) {
  // Returns at the first setting that differs; remedy is written only then, and keeps the caller's
  // text when all of them agree.
  for (const std::string& name : names) {
    const std::string now = settingOf(record, name);
    const auto recorded = stored.settings.find(name);
    if (recorded != stored.settings.end() && recorded->second == now) continue;
    if (recorded == stored.settings.end()) {
      // With no recorded text there is no key to blame. Passing REDUCED_FORCE_FILE makes originOf
      // name the response block for the response forces instead of a force mapping.
      const Origin origin = originOf(name, "REDUCED_FORCE_FILE", record);
      remedy = origin.remedy;
      return "no settings of " + origin.block + " were recorded when they were written";
    }
    const auto nowPairs = settingKeyValues(now);
    const auto before = settingKeyValues(recorded->second);
    // The first key that differs; a key one of them lacks is "not recorded".
    std::string key = nowPairs.empty() ? name : nowPairs.front().first, was = "not recorded", is = "not recorded";
    // This pass walks the keys of the present run and finds values that changed and keys that are
    // new. If TOP_MODES went from 5 to 10, the message reads "MOTOR_NVH_FREQUENCY_RESPONSE
    // TOP_MODES was 5 when they were written and is 10 in this run".
    for (const auto& pair : nowPairs) {
      const std::string* old = valueOf(before, pair.first);
      if (old != nullptr && *old == pair.second) continue;
      key = pair.first, is = pair.second, was = old != nullptr ? *old : "not recorded";
      break;
    }
    // Both still unset means the first pass found nothing, so the difference must be a key that
    // only the recorded text has. With "A=1;B=2" recorded and "A=1" now, B is reported as was 2
    // and is not recorded.
    if (was == "not recorded" && is == "not recorded")
      for (const auto& pair : before)
        if (valueOf(nowPairs, pair.first) == nullptr) {
          key = pair.first, was = pair.second;
          break;
        }
    const Origin origin = originOf(name, key, record);
    remedy = origin.remedy;
    return origin.block + " " + key + " was " + was + " when they were written and is " + is + " in this run";
  }
  return "";
}

void carryEarlierTables(const ModelFingerprint& earlier, ModelFingerprint& into) {
  // emplace leaves names already present alone, so this run's settings win and the earlier ones
  // only fill gaps. It must come before the files are checked, because a setting filled in here
  // then agrees with itself.
  for (const auto& [name, text] : earlier.settings) into.settings.emplace(name, text);
  for (const auto& [name, digest] : earlier.files) {
    std::error_code error;
    // A digest this run recorded is not overwritten, and a file no longer on disk is dropped. The
    // error_code overload makes a failed lookup count as missing instead of throwing.
    if (into.files.count(name) != 0 || !std::filesystem::exists(name, error)) continue;
    bool alike = true;
    for (const std::string& setting : settingsShapingTable(name)) {
      const auto was = earlier.settings.find(setting);
      const auto is = into.settings.find(setting);
      // A setting that either side lacks counts as a difference. If TOP_MODES changed from 5 to
      // 10, the response tables and those of the later links are left out, while a reduced force
      // table with an unchanged setting is kept.
      alike = alike && was != earlier.settings.end() && is != into.settings.end() && was->second == is->second;
    }
    if (alike) into.files[name] = digest;
  }
}

}  // namespace controller
