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
       // "h" is a key of the network's requests, but its own block takes "H":
       // the warning names that key first.
       "WARNING: input member 17_Field_Source[0]/TCONV/h is ignored: TCONV takes H, in that letter case\n"
       "WARNING: unknown input member 17_Field_Source[0]/TCONV/T_INFF is ignored\n"},
      // Synonyms and integer map keys are known.
      {R"({"5_Convergence_Conditions": {"ICCG_CONV": 1e-9,
                                         "5_2_Nonlinear_Convergence_Condition": {"ICCG_CONV_RATIO": 1}},
           "bdf_import": {"PROPERTY_TO_MATERIAL": {"1": 3}, "qvol_enabled": 1}})",
       ""},
      // A key of another block is read by nobody where it stands: the
      // warning says where it is read.
      {R"({"5_Convergence_Conditions": {"ICCG_CONV_RATIO": 1},
           "13_Boundary_Conditions": {"ICCG_CONV": 1e-12, "MOTOR_NVH_FREQUENCY_RESPONSE": {"NUM_MODES": 4},
                                      "STRUCTURAL_MODAL": {"NUM_MODES": 4, "DAMPING_RATIO": 0.02}}})",
       "WARNING: input member 5_Convergence_Conditions/ICCG_CONV_RATIO is ignored: 5_Convergence_Conditions "
       "does not take ICCG_CONV_RATIO; it is read in 5_2_Nonlinear_Convergence_Condition\n"
       "WARNING: input member 13_Boundary_Conditions/ICCG_CONV is ignored: 13_Boundary_Conditions does not "
       "take ICCG_CONV; it is read in 5_Convergence_Conditions\n"
       "WARNING: input member 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/NUM_MODES is ignored: "
       "MOTOR_NVH_FREQUENCY_RESPONSE does not take NUM_MODES; it is read in STRUCTURAL_MODAL\n"
       "WARNING: input member 13_Boundary_Conditions/STRUCTURAL_MODAL/DAMPING_RATIO is ignored: "
       "STRUCTURAL_MODAL does not take DAMPING_RATIO; it is read in MOTOR_NVH_FREQUENCY_RESPONSE\n"},
      // Each network element type reads its own keys (in either case, its
      // type in any case): another type's key is read by no one. An element
      // of no known type is its reader's to refuse.
      {R"({"14_Thermal_Network": {"elements": [
           {"type": "rth", "node1": "a", "node2": "b", "value": 1, "HEAT": 3, "surface": "s"},
           {"TYPE": "FEMH", "surface": "s", "node": "a", "h": 5, "value": 5, "node2": "b"},
           {"type": "TEMP", "node": "a", "temperature": 20, "H": 5},
           {"type": "HEAT", "NODE": "a", "heat": 2},
           {"type": "CTH", "node1": "a", "heat": 2}]}})",
       "WARNING: input member 14_Thermal_Network/elements[0]/HEAT is ignored: elements of type RTH do not take "
       "HEAT\n"
       "WARNING: input member 14_Thermal_Network/elements[0]/surface is ignored: elements of type RTH do not take "
       "surface\n"
       "WARNING: input member 14_Thermal_Network/elements[1]/node2 is ignored: elements of type FEMH do not take "
       "node2\n"
       "WARNING: input member 14_Thermal_Network/elements[2]/H is ignored: elements of type TEMP do not take H\n"},
      // The named surfaces' object form takes the user's names; an entry of
      // their list form takes its keys alone (a misspelt id left the group 0).
      {R"({"thermal_network": {"surface_groups": {"bore": 3, "id": 4}},
           "14_Thermal_Network": {"surface_groups": [{"name": "bore", "ID": 3}, {"name": "end", "idd": 4}]}})",
       "WARNING: unknown input member 14_Thermal_Network/surface_groups[1]/idd is ignored\n"},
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
        "tests/fixtures/input/vibration_chain_run.json", "examples/contact_block/input.json",
        "examples/electrostatic_coax/input.json", "examples/gmsh_route/input.json", "examples/modal_ring/input.json",
        "examples/modal_ring_sector/input.json", "examples/structural_lame_ring/input.json",
        "examples/structural_plane_disk/input.json", "examples/thermal_gap_interface/input.json",
        "examples/thermal_network_port/input.json", "examples/vibration_sound/input.json"}) {
    LoggedRun run;
    EXPECT_EQ(io::warnUnknownMembers(
                  inputtest::parse(testsupport::readFile(testsupport::sourcePath(path)))),
              0)
        << path;
  }
}

}  // namespace
