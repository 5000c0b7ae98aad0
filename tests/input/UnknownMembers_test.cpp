#include "input/UnknownMembers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;

TEST(UnknownMembers, OneWarningPerUnknownMemberWithItsPath) {
  const struct {
    const char* document;
    const char* warnings;
  } cases[] = {
      {R"({"99_Foo": {"A": 1}, "metaData": {"type": "VelostraInput"}})",
       "WARNING: unknown input member 99_Foo is ignored\n"},
      {R"({"16_Material_Properties": {"16_1_3D_Element_Properties": [
           {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVTY": 25}},
           {"MAT_ID": 2, "ThermalProperty": {"K": 3}, "Colour": "red"}]}})",
       "WARNING: unknown input member 16_Material_Properties/16_1_3D_Element_Properties[0]/"
       "ThermalProperty/CONDUCTIVTY is ignored\n"
       "WARNING: unknown input member 16_Material_Properties/16_1_3D_Element_Properties[1]/"
       "Colour is ignored\n"},
      // "h" is a member elsewhere, but not of a film.
      {R"({"17_Field_Source": [{"TCONV": {"SMAT_ID": 2, "h": 5, "T_INFF": 20}}]})",
       "WARNING: unknown input member 17_Field_Source[0]/TCONV/h is ignored\n"
       "WARNING: unknown input member 17_Field_Source[0]/TCONV/T_INFF is ignored\n"},
      // Synonyms and integer map keys are known.
      {R"({"5_Convergence_Conditions": {"ICCG_CONV": 1e-9, "ICCG_CONV_RATIO": 1},
           "bdf_import": {"PROPERTY_TO_MATERIAL": {"1": 3}, "qvol_enabled": 1}})",
       ""},
  };
  for (const auto& c : cases) {
    LoggedRun run;
    testing::internal::CaptureStderr();
    io::warnUnknownMembers(inputtest::parse(c.document));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings) << c.document;
    EXPECT_EQ(run.checkLog(), c.warnings) << c.document;
  }
}

TEST(UnknownMembers, TheExampleAndTheFixtureDocumentsHaveNone) {
  for (const char* path :
       {"ThermalExample/ring/input_sample_3D_ring.json", "tests/fixtures/input/bdf_volume_heat_run.json",
        "tests/fixtures/input/structural_contact_run.json",
        "tests/fixtures/input/thermal_network_run.json",
        "tests/fixtures/input/vibration_chain_run.json"}) {
    LoggedRun run;
    EXPECT_EQ(io::warnUnknownMembers(
                  inputtest::parse(testsupport::readFile(testsupport::sourcePath(path)))),
              0)
        << path;
  }
}

}  // namespace
