#pragma once
// The cyclic sector whose modes the chain's tables were made from: its
// angle and axis, recorded in vibration_fingerprint with the tables, so that
// a later run that starts the chain after the modes (and detects no sector
// of its own) copies those tables around the circle by the sector they stand
// for, not by an angle taken as given.
#include <string>

namespace config {
class Conditions;
}

namespace controller {

// The name the sector is recorded under, with the frequency response's
// settings; its text "SECTOR_DEG=90;AXIS_POINT=0.3,-0.2" for the sector this
// run detected, "SECTOR=NONE" when it detected none.
inline constexpr char kCyclicSectorSetting[] = "cyclic_sector";
std::string cyclicSectorText(const config::Conditions& record);

// With EXPAND_TO_FULL_CIRCLE 1 the order analysis turns the copies by
// SOURCE_ANGLE_DEG: the S copies (S = 360 / the sector's angle, rounded)
// turned by it must end within the detection's ANGLE_TOLERANCE_DEG of where
// the sector's last copy ends. Ends the run (code 2) naming both angles
// where they do not; `sector` names the sector ("the detected cyclic
// sector").
void refuseSourceAngleOffSector(const config::Conditions& record, double sectorDeg, const std::string& sector);

// A run whose order analysis reads an earlier run's outer velocity: the
// sector vibration_fingerprint records with the tables must be the one
// SOURCE_ANGLE_DEG turns the copies by, as in a whole run (checked before
// the run removes anything, so also where its preprocessing detects the
// sector again).
void refuseSourceAngleOffRecordedSector(const config::Conditions& record);

}  // namespace controller
