/*
 * Holds the settings of the motor vibration chain as plain data, from tooth forces through modal
 * response and surface velocity to radiated sound. MOTOR_NVH_INPUT nests one group per link, and
 * each group has its own ENABLED switch that starts at 0. Default names of files passed between
 * links come from the shared io tables, so a changed table name carries over to these defaults.
 * The records check nothing themselves, neither ranges nor whether an earlier link is enabled.
 */
#pragma once
// Settings of the motor vibration chain, one group per link. The file names
// default to the names the previous link writes, so switching the links on
// runs the chain on the default files.
#include <array>
#include <string>
#include <vector>

#include "core/io/StepFileTable.h"

namespace config {

struct TOOTH_FORCE_TOOTH {
  int TOOTH_ID = 0;
  int SMAT_ID = 0;
  // Lets an angle given as 0 be told from one not given, since ANGLE_RAD starts at 0 as well.
  int has_angle = 0;
  double ANGLE_RAD = 0.0;
};

struct TOOTH_FORCE_MAPPING {
  int ENABLED = 0;
  std::string FORCE_FILE;
  std::array<double, 2> CENTER{{0.0, 0.0}};
  int DISTRIBUTION = 0;
  std::vector<TOOTH_FORCE_TOOTH> TEETH;
};

struct MOTOR_NVH_NODAL_FORCE {
  int ENABLED = 0;
  // Starts empty, unlike the file names of the later links, which default to a table's file.
  std::string FORCE_FILE;
  std::string BLOCK_NAME = "STRE";
  int FORCE_MAPPING_ONLY = 0;
  int TIME_FFT = 0;
  int FFT_REMOVE_DC = 0;
  int FFT_WINDOW = 0;
  int FFT_ONE_SIDED = 1;
  int FFT_MAX_HARMONIC = 0;
  double FFT_FUNDAMENTAL_FREQUENCY = 0.0;
  int FFT_SAMPLES_PER_PERIOD = 0;
  double FFT_FREQUENCY_SCALE = 1.0;
  double FFT_FREQUENCY_OFFSET = 0.0;
  int FORCE_CIRCUMFERENTIAL_ORDER = 0;
  // Must exceed twice the highest order to resolve it: 360 samples against 2 * 60 = 120.
  int FORCE_ORDER_NUM_ANGLE_SAMPLES = 360;
  int FORCE_ORDER_MAX_ORDER = 60;
  int FORCE_ORDER_EXPAND_TO_FULL_CIRCLE = 0;
  // With the defaults, 360 / 180 = 2 source sectors make up the target circle.
  double FORCE_ORDER_SOURCE_ANGLE_DEG = 180.0;
  double FORCE_ORDER_TARGET_ANGLE_DEG = 360.0;
  int FORCE_ORDER_EXPANSION_SIGN = 1;
  std::array<double, 2> FORCE_ORDER_CENTER{{0.0, 0.0}};
  int FORCE_ORDER_WRITE_GRID = 1;
};

struct MOTOR_NVH_FREQUENCY_RESPONSE {
  int ENABLED = 0;
  std::string MODAL_FREQUENCY_FILE = io::kModeTable.file;
  std::string MODAL_MODE_FILE = io::kModeShapeTable.file;
  std::string REDUCED_FORCE_FILE = io::kNodalForceReducedTable.file;
  double DAMPING_RATIO = 0.02;
  double RAYLEIGH_ALPHA = 0.0;
  double RAYLEIGH_BETA = 0.0;
  int DAMPING_TYPE = 0;
  int TOP_MODES = 8;
  int WRITE_REDUCED_RESPONSE = 1;
  int FREQUENCY_SOURCE = 2;
  double FREQUENCY_SCALE = 1.0;
  double FREQUENCY_OFFSET = 0.0;
};

struct MOTOR_NVH_OUTER_VELOCITY {
  int ENABLED = 0;
  std::string RESPONSE_FILE = io::kResponseVectorsTable.file;
  std::array<double, 2> CENTER{{0.0, 0.0}};
  double RADIUS_TOLERANCE_ABS = 0.0;
  // A fraction of the radius: at radius 0.1 the default amounts to 0.0001.
  double RADIUS_TOLERANCE_REL = 0.001;
  int FULL_CIRCLE = 1;
};

struct MOTOR_NVH_CIRCUMFERENTIAL_FFT {
  int ENABLED = 0;
  std::string OUTER_VELOCITY_FILE = io::kOuterVelocityTable.file;
  // 256 samples resolve orders below 128, well above the default MAX_ORDER of 50. Raising
  // MAX_ORDER may call for more samples.
  int NUM_ANGLE_SAMPLES = 256;
  int MAX_ORDER = 50;
  int USE_VELOCITY = 1;
  int FULL_CIRCLE = 1;
  int EXPAND_TO_FULL_CIRCLE = 0;
  double SOURCE_ANGLE_DEG = 180.0;
  double TARGET_ANGLE_DEG = 360.0;
  int EXPANSION_SIGN = 1;
  // 1 when the document gives EXPANSION_SIGN: setting it aside (the modes
  // carry their own signs) is then worth a warning.
  int expansion_sign_given = 0;
  int WRITE_EXPANDED_OUTER_VELOCITY = 1;
  std::string EXPANDED_OUTER_VELOCITY_FILE = io::kExpandedOuterVelocityTable.file;
};

struct MOTOR_NVH_ACOUSTIC_RADIATION {
  int ENABLED = 0;
  std::string ORDER_SPECTRUM_FILE = io::kCircumferentialOrdersTable.file;
  // A separate copy of the name: changing OUTER_VELOCITY_FILE in the FFT group leaves this one as
  // it was.
  std::string OUTER_VELOCITY_FILE = io::kOuterVelocityTable.file;
  double RADIUS = 0.0;
  double AXIAL_LENGTH = 0.0;
  double AIR_DENSITY = 1.2041;
  double SOUND_SPEED = 343.0;
  // The usual reference for sound power level in watts: 1e-6 W gives 10 log10(1e-6 / 1e-12) = 60
  // dB.
  double REFERENCE_POWER = 1e-12;
  int USE_A_WEIGHTING = 1;
  int MAX_ORDER = 50;
  int NUM_PEAKS = 10;
  double MIN_PEAK_FREQUENCY = 20.0;
  double MAX_PEAK_FREQUENCY = 20000.0;
  int PHASOR_CONVENTION = 0;
};

struct MOTOR_NVH_INPUT {
  TOOTH_FORCE_MAPPING tooth_force_mapping;
  MOTOR_NVH_NODAL_FORCE motor_nvh_nodal_force;
  MOTOR_NVH_FREQUENCY_RESPONSE motor_nvh_frequency_response;
  MOTOR_NVH_OUTER_VELOCITY motor_nvh_outer_velocity;
  MOTOR_NVH_CIRCUMFERENTIAL_FFT motor_nvh_circumferential_fft;
  MOTOR_NVH_ACOUSTIC_RADIATION motor_nvh_acoustic_radiation;
};

}  // namespace config
