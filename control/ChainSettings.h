#pragma once
// The settings that shape the tables the force mappings and the vibration
// chain's links hand to a later link, recorded in vibration_fingerprint by
// the values the links use (so two spellings of one value are one), and
// which of them shape which table. A chain started at a later link reads a
// table only when the settings that shaped it are this run's; a table an
// earlier run made stays vouched for only while the settings recorded for
// it are the ones it was made with.
#include <map>
#include <string>
#include <vector>

#include "control/RunFingerprint.h"
#include "control/SolvePhase.h"

namespace config {
class Conditions;
}

namespace controller {

// The setting names, one per table or link. The reduced forces: of the
// tooth force mapping, of the nodal force mapping and its time spectrum.
inline constexpr char kToothForcesSetting[] = "tooth_forces";
inline constexpr char kNodalForcesSetting[] = "nodal_forces";
inline constexpr char kNodalForceSpectrumSetting[] = "nodal_force_spectrum";
// The frequency response's forces: which reduced forces it read
// (REDUCED_FORCE_FILE) and the settings of the mapping that made them.
inline constexpr char kResponseForcesSetting[] = "response_forces";
inline constexpr char kFrequencyResponseSetting[] = "frequency_response";
inline constexpr char kOuterVelocitySetting[] = "outer_velocity";
inline constexpr char kCircumferentialOrdersSetting[] = "circumferential_orders";

// The text of one of the settings above for this run ("KEY=value;..."),
// empty for another name.
std::string chainSettingOf(const config::Conditions& record, const std::string& name);

// The settings a force mapping records with the reduced forces it writes:
// the tooth mapping's, or the nodal mapping's (and its spectrum's when it
// writes one). The force file is read once for all of them.
std::map<std::string, std::string> toothForceSettings(const config::Conditions& record);
std::map<std::string, std::string> nodalForceSettings(const config::Conditions& record);

// The settings a chain link records with its tables. The frequency
// response's forces are taken as `recorded` holds them when it holds the
// setting of the reduced forces it read (they were made, or checked, with
// this run's settings), else as this run's settings give them.
std::map<std::string, std::string> linkSettings(const config::Conditions& record, VibrationLink link,
                                                const std::map<std::string, std::string>& recorded);

// The settings that shaped the tables `link` writes: its own and those of
// the links (and the modal solve and force mapping) before it.
std::vector<std::string> settingsShapingTablesOf(VibrationLink link);
// The setting that shaped the reduced forces of REDUCED_FORCE_FILE; empty
// for a file no force mapping writes.
std::string settingShapingForces(const std::string& reducedForceFile);

// Empty when every one of `names` that `stored` shaped its tables with is
// recorded there with this run's value; else the first that is not, in
// chain order, as "<BLOCK> <KEY> was <value> when they were written and is
// <value> in this run", with `remedy` the switches that make the tables
// anew with this run's settings.
std::string chainSettingsDifference(const ModelFingerprint& stored, const config::Conditions& record,
                                    const std::vector<std::string>& names, std::string& remedy);

// Adds to `into` (this run's model and the settings it recorded) the
// settings `earlier` recorded that `into` does not, and the files `earlier`
// vouches for that are still there and that `into` does not vouch for
// itself, each only while every setting that shapes it is recorded alike in
// both: a table made before one of them changed is no longer vouched for.
void carryEarlierTables(const ModelFingerprint& earlier, ModelFingerprint& into);

}  // namespace controller
