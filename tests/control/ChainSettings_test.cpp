// The settings recorded with the vibration chain's tables: as the links use
// them, named by block and key where they differ, and a table kept vouched
// for only while the settings that shaped it are recorded alike.
#include "control/ChainSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Sha256.h"

namespace {

using controller::ModelFingerprint;

class ChainSettings : public ::testing::Test {
 protected:
  void SetUp() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

ModelFingerprint recordedNow(const std::string& name) {
  ModelFingerprint fingerprint;
  fingerprint.settings[name] = controller::chainSettingOf(conditions, name);
  return fingerprint;
}

TEST_F(ChainSettings, TeethAreComparedByIdBoundaryAndAngle) {
  testsupport::writeFile("teeth.csv", "frequency,tooth,fr_re,fr_im,ft_re,ft_im\n100,1,1,0,0,0\n");
  config::TOOTH_FORCE_MAPPING& tooth = conditions.motor_nvh_input.tooth_force_mapping;
  tooth.FORCE_FILE = "teeth.csv";
  tooth.TEETH = {{1, 7, 0, 0.0}, {2, 8, 1, 0.5}};
  const ModelFingerprint stored = recordedNow(controller::kToothForcesSetting);
  EXPECT_EQ(stored.settings.at(controller::kToothForcesSetting),
            "FORCE_FILE=sha256:" + io::sha256OfFile("teeth.csv") + ";CENTER=0,0;TEETH=1:7:-,2:8:0.5");
  std::string remedy;
  EXPECT_EQ(controller::chainSettingsDifference(stored, conditions, {controller::kToothForcesSetting}, remedy), "");
  tooth.TEETH[0].has_angle = 1;
  EXPECT_EQ(controller::chainSettingsDifference(stored, conditions, {controller::kToothForcesSetting}, remedy),
            "TOOTH_FORCE_MAPPING TEETH was 1:7:-,2:8:0.5 when they were written and is 1:7:0,2:8:0.5 in this run");
  EXPECT_EQ(remedy, "turn on TOOTH_FORCE_MAPPING");
  // The response's forces name the tooth mapping as the link to run again.
  conditions.motor_nvh_input.motor_nvh_frequency_response.REDUCED_FORCE_FILE = "./tooth_force_reduced_vectors.csv";
  ModelFingerprint response = recordedNow(controller::kResponseForcesSetting);
  tooth.CENTER = {0.5, 0.0};
  EXPECT_EQ(controller::chainSettingsDifference(response, conditions, {controller::kResponseForcesSetting}, remedy),
            "TOOTH_FORCE_MAPPING CENTER was 0,0 when they were written and is 0.5,0 in this run");
  EXPECT_EQ(remedy, "turn on TOOTH_FORCE_MAPPING and the links from MOTOR_NVH_FREQUENCY_RESPONSE on");
  // A force file that cannot be read is no file of the bytes recorded.
  tooth.CENTER = {0.0, 0.0};
  tooth.TEETH[0].has_angle = 0;
  tooth.FORCE_FILE = "absent.csv";
  EXPECT_EQ(controller::chainSettingsDifference(stored, conditions, {controller::kToothForcesSetting}, remedy),
            "TOOTH_FORCE_MAPPING FORCE_FILE was sha256:" + io::sha256OfFile("teeth.csv") +
                " when they were written and is unreadable in this run");
}

TEST_F(ChainSettings, ATextOfTheDocumentIsOneTokenOfItsSetting) {
  config::MOTOR_NVH_NODAL_FORCE& nodal = conditions.motor_nvh_input.motor_nvh_nodal_force;
  nodal.BLOCK_NAME = "a b;c=d%";
  const std::string text = controller::chainSettingOf(conditions, controller::kNodalForcesSetting);
  EXPECT_EQ(text, "FORCE_FILE=unreadable;BLOCK_NAME=a%20b%3Bc%3Dd%25");
  // An empty block name is read as STRE.
  nodal.BLOCK_NAME.clear();
  EXPECT_EQ(controller::chainSettingOf(conditions, controller::kNodalForcesSetting),
            "FORCE_FILE=unreadable;BLOCK_NAME=STRE");
  // It reads back from the fingerprint file whole.
  ModelFingerprint written;
  written.mesh = written.model = "0123456789abcdef";
  written.settings[controller::kNodalForcesSetting] = text;
  controller::writeFingerprint("fingerprint", written);
  ModelFingerprint read;
  ASSERT_TRUE(controller::readFingerprint("fingerprint", read));
  EXPECT_EQ(read.settings, written.settings);
}

TEST_F(ChainSettings, SettingsNotRecordedNameTheBlockWhoseLinksMakeThemAnew) {
  std::string remedy;
  EXPECT_EQ(controller::chainSettingsDifference(
                {}, conditions, controller::settingsShapingTablesOf(controller::VibrationLink::OUTER_VELOCITY),
                remedy),
            "no settings of STRUCTURAL_MODAL were recorded when they were written");
  EXPECT_EQ(remedy, "turn on the links from STRUCTURAL_MODAL on");
  ModelFingerprint stored;
  stored.settings = controller::linkSettings(conditions, controller::VibrationLink::FREQUENCY_RESPONSE, {});
  EXPECT_EQ(controller::chainSettingsDifference(
                stored, conditions, controller::settingsShapingTablesOf(controller::VibrationLink::OUTER_VELOCITY),
                remedy),
            "no settings of MOTOR_NVH_OUTER_VELOCITY were recorded when they were written");
  EXPECT_EQ(remedy, "turn on the links from MOTOR_NVH_OUTER_VELOCITY on");
}

TEST_F(ChainSettings, AnEarlierTableStaysVouchedForWhileWhatShapedItIsAlike) {
  for (const char* table : {"motor_nvh_response_reduced_vectors.csv", "motor_nvh_outer_velocity.csv",
                            "motor_nvh_circumferential_orders.csv", "expanded velocity.csv"})
    testsupport::writeFile(table, "table\n");
  ModelFingerprint earlier;
  earlier.settings = controller::linkSettings(conditions, controller::VibrationLink::FREQUENCY_RESPONSE, {});
  for (controller::VibrationLink link :
       {controller::VibrationLink::OUTER_VELOCITY, controller::VibrationLink::CIRCUMFERENTIAL_ORDERS})
    for (const auto& [name, text] : controller::linkSettings(conditions, link, {})) earlier.settings[name] = text;
  for (const char* table : {"motor_nvh_response_reduced_vectors.csv", "motor_nvh_outer_velocity.csv",
                            "motor_nvh_circumferential_orders.csv", "expanded velocity.csv", "gone.csv"})
    earlier.files[table] = std::string(64, 'a');

  // The outer velocity made again alike: everything stays (but a file that is gone).
  ModelFingerprint alike;
  alike.settings = controller::linkSettings(conditions, controller::VibrationLink::OUTER_VELOCITY, {});
  controller::carryEarlierTables(earlier, alike);
  EXPECT_EQ(alike.files.size(), 4u);
  EXPECT_EQ(alike.settings, earlier.settings);

  // Made again from another centre: the response stays, the orders (and a
  // table of a name no link writes under, taken for the last link's) go.
  conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER = {0.0, 1e-3};
  ModelFingerprint moved;
  moved.settings = controller::linkSettings(conditions, controller::VibrationLink::OUTER_VELOCITY, {});
  controller::carryEarlierTables(earlier, moved);
  EXPECT_EQ(moved.files.size(), 1u);
  EXPECT_EQ(moved.files.count("motor_nvh_response_reduced_vectors.csv"), 1u);
}

}  // namespace
