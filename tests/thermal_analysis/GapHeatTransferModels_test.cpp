// The film coefficient of each gap model mode and every refusal message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "thermal_analysis/GapHeatTransferModels.h"

namespace {

using config::GapThermalCouplingSpec;
using thermal_analysis::GapHModelResult;

// Checks how a coupling spec becomes a film coefficient, and the exact text of each refusal. A
// test takes a spec from coupling(), fills in the parameters its mode reads and calls
// computeGapHModel, which returns the result or false with a message. For the rotating mode the
// checks follow Nu = max(c0 + c1 Re^a Pr^b, nu_min) and h = Nu k / gap, with a and b the two
// exponents. Messages quote the name g set here.
config::GapThermalCouplingSpec coupling(const std::string& mode) {
  config::GapThermalCouplingSpec c;
  c.name = "g";
  c.mode = mode;
  return c;
}

// Supplies valid geometry and air data but leaves speed and correlation alone, so a spec is at
// rest until speed_rpm is set. One unit of Nu is worth 0.026 / 0.001 = 26 in h.
void rotating(config::GapThermalCouplingSpec& c) {
  auto& g = c.rotating_gap;
  g.gap_thickness = 0.001;
  g.rotor_radius = 0.05;
  g.air_thermal_conductivity = 0.026;
  g.air_density = 1.2;
  g.air_dynamic_viscosity = 1.8e-5;
  g.air_prandtl = 0.7;
}

TEST(GapHModel, RotatingGapAtRestTakesTheLargerOfC0AndNuMin) {
  // The first case keeps c0 = 2 and gives h = 52; the second lifts 0.5 to the floor of 1.5 and
  // gives h = 39.
  for (const auto& [c0, nuMin] : {std::pair{2.0, 1.5}, std::pair{0.5, 1.5}}) {
    // The mode is matched without regard to case and reported in lower case.
    config::GapThermalCouplingSpec c = coupling("Rotating_Gap_Power_Law");
    rotating(c);
    c.rotating_gap.correlation.c0 = c0;
    // c1 is not zero, so the power term must vanish through 0^0.5 = 0 at rest.
    c.rotating_gap.correlation.c1 = 0.4;
    c.rotating_gap.correlation.re_exponent = 0.5;
    c.rotating_gap.correlation.pr_exponent = 0.33;
    c.rotating_gap.correlation.nu_min = nuMin;
    GapHModelResult m;
    std::string error;
    ASSERT_TRUE(thermal_analysis::computeGapHModel(c, m, error)) << error;
    EXPECT_EQ(m.mode, "rotating_gap_power_law");
    EXPECT_EQ(m.omega_rad_per_s, 0.0);
    EXPECT_EQ(m.surface_speed, 0.0);
    EXPECT_EQ(m.Re_gap, 0.0);
    EXPECT_EQ(m.Nu, std::max(c0, nuMin));
    EXPECT_DOUBLE_EQ(m.h_equiv, std::max(c0, nuMin) * 0.026 / 0.001);
  }
}

TEST(GapHModel, RotatingGapAtSpeedFollowsThePowerLaw) {
  config::GapThermalCouplingSpec c = coupling("rotating_gap_power_law");
  rotating(c);
  c.rotating_gap.speed_rpm = 3000.0;
  // Without c0 the Nusselt number is the power term alone, so an error in an exponent or in Re
  // shows directly.
  c.rotating_gap.correlation.c0 = 0.0;
  c.rotating_gap.correlation.c1 = 0.4;
  c.rotating_gap.correlation.re_exponent = 0.5;
  c.rotating_gap.correlation.pr_exponent = 0.33;
  GapHModelResult m;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeGapHModel(c, m, error)) << error;
  // 3000 rpm is 314.16 rad/s, a surface speed of about 15.7 m/s at radius 0.05.
  const double omega = 3000.0 * M_PI / 30.0;
  const double re = omega * 0.05 * 0.001 * 1.2 / 1.8e-5;  // about 436
  EXPECT_NEAR(m.omega_rad_per_s, omega, 1e-12 * omega);
  EXPECT_NEAR(m.Re_gap, re, 1e-12 * re);
  EXPECT_NEAR(m.Nu, 0.4 * std::sqrt(re) * std::pow(0.7, 0.33), 1e-12);
  EXPECT_NEAR(m.h_equiv, m.Nu * 0.026 / 0.001, 1e-9);
}

TEST(GapHModel, RefusalsNameTheCoupling) {
  using Set = std::function<void(config::GapThermalCouplingSpec&)>;
  // Leaves the defaults in place, which must themselves fail the first check of the mode.
  const Set none = [](config::GapThermalCouplingSpec&) {};
  // Checks run in a fixed order, so a case sets just enough to pass the earlier ones: nu = 2 gets
  // past the nu check and stops at the conductivity. NAN is not below zero, so it passes the h >=
  // 0 check and is caught by the test on the result. Dividing by 1e-320 overflows to infinity
  // although the divisor is positive. The nu mode ignores rotating_gap.gap_thickness and needs its
  // own gap_thickness.
  const struct {
    const char* mode;
    Set set;
    const char* message;
  } cases[] = {
      {"h", [](auto& c) { c.h = -1.0; }, "gap thermal coupling 'g' requires h >= 0."},
      {"h", [](auto& c) { c.h = NAN; }, "gap thermal coupling 'g' computed a non-finite h_equiv."},
      {"nu", none, "gap thermal coupling 'g' requires nu > 0."},
      {"nu", [](auto& c) { c.nu = 2.0; }, "gap thermal coupling 'g' requires air_thermal_conductivity > 0."},
      {"nu", [](auto& c) { c.nu = 2.0; c.air_thermal_conductivity = 0.03; c.rotating_gap.gap_thickness = 1.0; },
       "gap thermal coupling 'g' requires gap_thickness > 0."},
      {"k_over_gap", [](auto& c) { c.k = 1.0; }, "gap thermal coupling 'g' requires k > 0 and gap_thickness > 0."},
      {"k_over_gap", [](auto& c) { c.k = 1.0; c.gap_thickness = 1e-320; },
       "gap thermal coupling 'g' computed a non-finite h_equiv."},
      {"thin_layer", none, "surface thermal coupling 'g' requires layer_thermal_conductivity > 0."},
      {"thin_layer", [](auto& c) { c.layer_thermal_conductivity = 1.0; },
       "surface thermal coupling 'g' requires layer_thickness > 0."},
      {"area_resistance", none, "surface thermal coupling 'g' requires area_resistance > 0."},
      {"area_resistance", [](auto& c) { c.area_resistance = 1e-320; },
       "gap thermal coupling 'g' computed a non-finite h_equiv."},
      {"radiation", none, "gap thermal coupling 'g' uses unsupported mode 'radiation'."},
      {"rotating_gap_power_law", none, "gap thermal coupling 'g' requires rotating_gap.gap_thickness > 0."},
      {"rotating_gap_power_law", [](auto& c) { rotating(c); c.rotating_gap.air_prandtl = 0.0; },
       "gap thermal coupling 'g' requires rotating_gap.air_prandtl > 0."},
      {"rotating_gap_power_law", [](auto& c) { rotating(c); c.rotating_gap.speed_rpm = -1.0; },
       "gap thermal coupling 'g' requires rotating_gap.speed_rpm >= 0."},
      {"rotating_gap_power_law", [](auto& c) { rotating(c); c.rotating_gap.correlation.type = "Taylor"; },
       "gap thermal coupling 'g' uses unsupported rotating_gap correlation 'taylor'."},
      {"rotating_gap_power_law",
       [](auto& c) { rotating(c); c.rotating_gap.correlation.c0 = 0.0; c.rotating_gap.correlation.nu_min = 0.0; },
       "gap thermal coupling 'g' computed Nu <= 0."},
  };
  for (const auto& c : cases) {
    // A new spec for each case keeps parameters of one refusal from satisfying the checks of the
    // next.
    config::GapThermalCouplingSpec spec = coupling(c.mode);
    c.set(spec);
    GapHModelResult m;
    std::string error;
    EXPECT_FALSE(thermal_analysis::computeGapHModel(spec, m, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

TEST(GapHModel, KOverGapReportsNuOneAndTheGivenK) {
  config::GapThermalCouplingSpec c = coupling("K_OVER_GAP");
  c.k = 0.5;
  c.gap_thickness = 0.01;
  GapHModelResult m;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeGapHModel(c, m, error)) << error;
  // Nu = 1 with k reported as the air conductivity keeps h = Nu k / gap true in this mode: 1 x 0.5
  // / 0.01 = 50.
  EXPECT_EQ(m.Nu, 1.0);
  EXPECT_EQ(m.air_thermal_conductivity, 0.5);
  EXPECT_EQ(m.h_equiv, 50.0);
  // The result object is reused, so the earlier 50 must be overwritten by 0.
  c = coupling("h");  // h = 0 is a valid coefficient
  ASSERT_TRUE(thermal_analysis::computeGapHModel(c, m, error));
  EXPECT_EQ(m.h_equiv, 0.0);
}

}  // namespace
