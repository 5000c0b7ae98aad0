#pragma once
// The film coefficient of a gap or surface coupling and the values that
// went into it; the modes fill what they use and leave the rest 0.
#include <string>

namespace thermal_analysis {

struct GapHModelResult {
  std::string mode;
  std::string coupling_category;
  double speed_rpm = 0.0;
  double omega_rad_per_s = 0.0;
  double rotor_radius = 0.0;
  double gap_thickness = 0.0;
  double surface_speed = 0.0;
  double Re_gap = 0.0;
  double Pr = 0.0;
  double Nu = 0.0;
  double air_thermal_conductivity = 0.0;
  double area_resistance = 0.0;
  double layer_thermal_conductivity = 0.0;
  double layer_thickness = 0.0;
  double h_equiv = 0.0;
};

}  // namespace thermal_analysis
