// The motor vibration objects of "13_Boundary_Conditions".
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "SettingsBlocksSupport.h"

namespace {

using Pair = std::array<double, 2>;

// Reads vibration settings from JSON and checks what lands in the shared conditions. One test
// takes a full fixture file and compares the fields it fills, from the structural model to the
// sound radiation. The other gives a small inline document with absent and wrongly typed objects,
// and checks which groups stay as they were. Both tests start from reset conditions and look at
// the results through one const reference, so each check must come after the reading call.
class MotorNvhBlock : public ::testing::Test {
 protected:
  // The conditions are shared between tests, so without this reset the values of one test would
  // still be there when the next one checks what an absent object leaves behind.
  void SetUp() override { config::resetConditions(); }
  inputtest::LoggedRun run;
  // A reference and not a copy: it is bound before the test body runs and still shows what the
  // reading writes later.
  const config::MOTOR_NVH_INPUT& nvh = conditions.motor_nvh_input;
};

TEST_F(MotorNvhBlock, VibrationChainRun) {
  settingstest::readDocument(settingstest::fixture("vibration_chain_run.json"));

  EXPECT_EQ(conditions.structural_input.structural_2d.ENABLED, 1);
  EXPECT_EQ(conditions.structural_input.structural_2d.PLANE_STRESS, 1);
  EXPECT_DOUBLE_EQ(conditions.structural_input.structural_2d.THICKNESS, 0.08);
  EXPECT_EQ(conditions.structural_input.structural_modal.ENABLED, 1);
  EXPECT_EQ(conditions.structural_input.structural_modal.NUM_MODES, 30);
  EXPECT_EQ(conditions.structural_input.structural_modal.SOLVER, 1);
  EXPECT_DOUBLE_EQ(conditions.structural_input.structural_modal.MAX_FREQUENCY, 12000.0);

  const config::TOOTH_FORCE_MAPPING& teeth = nvh.tooth_force_mapping;
  EXPECT_EQ(teeth.ENABLED, 1);
  EXPECT_EQ(teeth.FORCE_FILE, "tooth_forces.csv");
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(teeth.CENTER, (Pair{0.0, 0.001}));
  EXPECT_EQ(teeth.DISTRIBUTION, 1);
  // A tooth needs "TOOTH_ID" and a boundary id of 0 or more; "SMAT_ID" is
  // preferred over the other boundary spellings.
  ASSERT_EQ(teeth.TEETH.size(), 2u);
  // The size is asserted before this, which ends the test on a short list instead of indexing past
  // its end.
  EXPECT_EQ(teeth.TEETH[0].TOOTH_ID, 1);
  EXPECT_EQ(teeth.TEETH[0].SMAT_ID, 7);
  // The flag tells a tooth without an angle from one that sits at angle 0, since ANGLE_RAD is 0.0
  // in both cases.
  EXPECT_EQ(teeth.TEETH[0].has_angle, 0);
  EXPECT_EQ(teeth.TEETH[0].ANGLE_RAD, 0.0);
  EXPECT_EQ(teeth.TEETH[1].TOOTH_ID, 3);
  EXPECT_EQ(teeth.TEETH[1].SMAT_ID, 3);
  EXPECT_EQ(teeth.TEETH[1].has_angle, 1);
  // The expected angle uses the shortened 3.14159, giving about 0.5235983. The comparison allows a
  // few units in the last place, so a full-precision pi, about 4e-7 larger after the division,
  // would fail here.
  EXPECT_DOUBLE_EQ(teeth.TEETH[1].ANGLE_RAD, 3.14159 / 6);

  const config::MOTOR_NVH_NODAL_FORCE& force = nvh.motor_nvh_nodal_force;
  EXPECT_EQ(force.ENABLED, 1);
  EXPECT_EQ(force.FORCE_FILE, "nodal_forces.orm");
  EXPECT_EQ(force.BLOCK_NAME, "");
  EXPECT_EQ(force.FORCE_MAPPING_ONLY, 0);
  EXPECT_EQ(force.TIME_FFT, 1);
  EXPECT_EQ(force.FFT_REMOVE_DC, 1);
  EXPECT_EQ(force.FFT_WINDOW, 1);
  EXPECT_EQ(force.FFT_ONE_SIDED, 1);
  EXPECT_DOUBLE_EQ(force.FFT_FUNDAMENTAL_FREQUENCY, 200.0);
  EXPECT_EQ(force.FFT_SAMPLES_PER_PERIOD, 64);
  EXPECT_EQ(force.FORCE_CIRCUMFERENTIAL_ORDER, 1);
  EXPECT_EQ(force.FORCE_ORDER_NUM_ANGLE_SAMPLES, 360);
  EXPECT_EQ(force.FORCE_ORDER_MAX_ORDER, 48);
  EXPECT_EQ(force.FORCE_ORDER_EXPAND_TO_FULL_CIRCLE, 1);
  EXPECT_DOUBLE_EQ(force.FORCE_ORDER_SOURCE_ANGLE_DEG, 45.0);
  EXPECT_DOUBLE_EQ(force.FORCE_ORDER_TARGET_ANGLE_DEG, 360.0);
  EXPECT_EQ(force.FORCE_ORDER_EXPANSION_SIGN, -1);
  EXPECT_EQ(force.FORCE_ORDER_CENTER, (Pair{0.01, 0.02}));
  EXPECT_EQ(force.FORCE_ORDER_WRITE_GRID, 1);

  const config::MOTOR_NVH_FREQUENCY_RESPONSE& response = nvh.motor_nvh_frequency_response;
  EXPECT_EQ(response.ENABLED, 1);
  EXPECT_DOUBLE_EQ(response.DAMPING_RATIO, 0.03);
  EXPECT_EQ(response.DAMPING_TYPE, 1);
  EXPECT_DOUBLE_EQ(response.RAYLEIGH_ALPHA, 1.5);
  EXPECT_DOUBLE_EQ(response.RAYLEIGH_BETA, 2e-6);
  EXPECT_EQ(response.TOP_MODES, 12);
  EXPECT_EQ(response.WRITE_REDUCED_RESPONSE, 1);
  EXPECT_EQ(response.FREQUENCY_SOURCE, 1);
  EXPECT_EQ(response.MODAL_FREQUENCY_FILE, "modes/frequencies.csv");
  EXPECT_EQ(response.MODAL_MODE_FILE, "modal_modes.csv");
  EXPECT_EQ(response.REDUCED_FORCE_FILE, "motor_nvh_nodal_force_reduced_vectors.csv");

  const config::MOTOR_NVH_OUTER_VELOCITY& outer = nvh.motor_nvh_outer_velocity;
  EXPECT_EQ(outer.ENABLED, 1);
  EXPECT_EQ(outer.RESPONSE_FILE, "motor_nvh_response_reduced_vectors.csv");  // the default
  EXPECT_EQ(outer.CENTER, (Pair{0.0, 0.001}));
  EXPECT_EQ(outer.RADIUS_TOLERANCE_ABS, 0.0);
  EXPECT_DOUBLE_EQ(outer.RADIUS_TOLERANCE_REL, 0.002);
  EXPECT_EQ(outer.FULL_CIRCLE, 1);

  const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& orders = nvh.motor_nvh_circumferential_fft;
  EXPECT_EQ(orders.ENABLED, 1);
  EXPECT_EQ(orders.NUM_ANGLE_SAMPLES, 512);
  EXPECT_EQ(orders.MAX_ORDER, 40);
  EXPECT_EQ(orders.USE_VELOCITY, 1);  // "QUANTITY" wins over "USE_VELOCITY"
  EXPECT_EQ(orders.EXPAND_TO_FULL_CIRCLE, 1);
  EXPECT_EQ(orders.EXPANSION_SIGN, -1);
  EXPECT_EQ(orders.expansion_sign_given, 1);  // set aside with a warning where the modes carry signs
  EXPECT_DOUBLE_EQ(orders.SOURCE_ANGLE_DEG, 180.0);
  EXPECT_EQ(orders.OUTER_VELOCITY_FILE, "motor_nvh_outer_velocity.csv");

  const config::MOTOR_NVH_ACOUSTIC_RADIATION& sound = nvh.motor_nvh_acoustic_radiation;
  EXPECT_EQ(sound.ENABLED, 1);
  EXPECT_DOUBLE_EQ(sound.RADIUS, 0.12);
  EXPECT_DOUBLE_EQ(sound.AXIAL_LENGTH, 0.06);
  EXPECT_DOUBLE_EQ(sound.AIR_DENSITY, 1.2041);
  EXPECT_DOUBLE_EQ(sound.SOUND_SPEED, 343.0);
  EXPECT_EQ(sound.USE_A_WEIGHTING, 0);
  EXPECT_EQ(sound.NUM_PEAKS, 5);
  EXPECT_EQ(sound.MAX_ORDER, 50);
  EXPECT_EQ(sound.PHASOR_CONVENTION, 1);
}

TEST_F(MotorNvhBlock, AbsentObjectsKeepTheirGroupsAndObjectsMustBeObjects) {
  // Written through conditions because nvh is const. The document below has no acoustic object, so
  // the 3 must survive the reading.
  conditions.motor_nvh_input.motor_nvh_acoustic_radiation.NUM_PEAKS = 3;
  settingstest::readRuntimeParameters(R"({"13_Boundary_Conditions": {
    "MOTOR_NVH_NODAL_FORCE": [1, 2], "MOTOR_NVH_OUTER_VELOCITY": {"FULL_CIRCLE": "2-2"}}})");
  EXPECT_EQ(nvh.motor_nvh_acoustic_radiation.NUM_PEAKS, 3);
  // An array stands where the object belongs; it is passed over without ending the reading, and
  // the group keeps its block name.
  EXPECT_EQ(nvh.motor_nvh_nodal_force.BLOCK_NAME, "STRE");
  // The text "2-2" is worked out as an expression and gives 0.
  EXPECT_EQ(nvh.motor_nvh_outer_velocity.FULL_CIRCLE, 0);
  // No circumferential object was read, so the sign counts as not given, whatever value the sign
  // field itself holds.
  EXPECT_EQ(nvh.motor_nvh_circumferential_fft.expansion_sign_given, 0);
}

}  // namespace
