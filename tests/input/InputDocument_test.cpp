// Whole input documents read as the input phase reads them: a thermal and an
// electrostatic document checked member by member, a legacy card input, and
// the shipped ring example.
#include <gtest/gtest.h>

#include "tests/input/JsonTestSupport.h"

namespace {

using fem::PotentialSource;
using inputtest::LoggedRun;

// A given EPS is multiplied by this to form the expected coefficient: 4.2 gives about 3.71876e-11.
const double kEps0 = 8.854187817e-12;

// The values mix numbers, texts and expressions on purpose: "1e-9" and "4*1000" must arrive as
// 1e-9 and 4000, just like plain numbers.
TEST(InputDocument, ThermalDocument) {
  LoggedRun run;
  inputtest::readDocument(R"({
    "metaData": {"type": "VelostraInput", "VelostraVersion": "2.1", "comments": "motor"},
    "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 0, "POST_PROCESSING": 0},
    "2_Analysis_Type": {"STATIC": 1, "AC": 0, "WAVE": 0, "DOF_PER_NODE": 0, "NODE_ORDER": 1, "ANALYSIS_TYPE": "THERMAL"},
    "3_Potential_Gauge_Conditions": {"RENUMBERING": 2},
    "5_Convergence_Conditions": {"ICCG_CONV": "1e-9", "MAX_ITERATIONS": "4*1000"},
    "6_Gaussian_Integral_Point": {"CONVERT_TO_SECOND_ORDER": 1},
    "10_1_Input_Files": {"INPUT_MESH_FILE": "ormel", "UNIT": 1, "MESH_FILE": "stator.orm"},
    "10_2_Output_Files": {"POST_DATA_FILE": "FEMAP"},
    "13_Boundary_Conditions": {"FAR_BOUNDARY_CONDITION": 1, "DISTANCE_JUDGE": "1e-3"},
    "16_Material_Properties": {"16_1_3D_Element_Properties": [
      {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": 400}},
      {"MAT_ID": 2, "ThermalProperty": {"conductivity": {"K": "0.2*2"}}}
    ]},
    "17_Field_Source": [
      {"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 21, "TIME_ID": 1}},
      {"TCONV": {"SERIES_ID": 2, "SMAT_ID": 22, "H": 15, "T_INF": "273.15+25"}},
      {"TPOTVOL": {"SERIES_ID": 3, "VMAT_ID": 2, "TIME_ID": 2, "UNIT_TYPE": 1}},
      {"THFLUX": {"SMAT_ID": 23, "TIME_ID": 3}}
    ],
    "18_Time_Function": [{"TIME_ID": 1, "C0": 60}, {"TIME_ID": 2, "C0": "5e5"}, {"TIME_ID": 3, "C0": -100}]
  })");
  EXPECT_EQ(conditions.PRE_PROCESSING, 1);
  EXPECT_EQ(conditions.MAKE_SYSTEM_MATRICES, 1);
  EXPECT_EQ(conditions.SOLVE_EQUATION, 0);
  EXPECT_EQ(conditions.POST_PROCESSING, 0);
  EXPECT_EQ(conditions.STATIC, 1);
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
  // The document gives 0 here, but the record is expected to hold 1 for this thermal analysis.
  EXPECT_EQ(conditions.DOF_PER_NODE, 1);
  // NODE_ORDER is 1, yet CONVERT_TO_SECOND_ORDER raises the element order to 2.
  EXPECT_EQ(conditions.ELEMENT_ORDER, 2);
  // The format name is written in lower case in the document and is still recognised.
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::ORMEL);
  EXPECT_EQ(conditions.UNIT, 1);
  EXPECT_EQ(conditions.MESH_FILE, "stator.orm");
  EXPECT_EQ(conditions.POST_DATA_FILE, io::FEMAP);
  EXPECT_EQ(conditions.RENUMBERING, 2);
  EXPECT_DOUBLE_EQ(conditions.ICCG_CONV, 1e-9);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 4000);
  EXPECT_EQ(conditions.FAR_BOUNDARY_CONDITION, 1);
  EXPECT_DOUBLE_EQ(conditions.DISTANCE_JUDGE, 1e-3);
  // The squared distance is kept beside the plain one and must follow it: 1e-3 squared is 1e-6.
  EXPECT_DOUBLE_EQ(conditions.distance_judge_squared, 1e-6);

  ASSERT_EQ(conditions.volume_properties.size(), 2u);
  EXPECT_EQ(conditions.volume_properties[0].id, 1);
  // The first material gives CONDUCTIVITY as a plain number, the second as an object with a K
  // member; both end up in hCoefficient.
  EXPECT_EQ(conditions.volume_properties[0].hCoefficient->coefficient(), 400.0);
  EXPECT_EQ(conditions.volume_properties[0].propertyKind, 1);
  // The material reader evaluates expressions too: "0.2*2" is 0.4.
  EXPECT_DOUBLE_EQ(conditions.volume_properties[1].hCoefficient->coefficient(), 0.4);
  // The document has no surface property section. These three entries come from the SMAT_ID of the
  // surface sources, in their order; the volume source names a VMAT_ID and adds none.
  ASSERT_EQ(conditions.surface_properties.size(), 3u);
  EXPECT_EQ(conditions.surface_properties[0].id, 21);
  EXPECT_EQ(conditions.surface_properties[1].id, 22);
  EXPECT_EQ(conditions.surface_properties[2].id, 23);

  ASSERT_EQ(conditions.potential_source_count, 4);
  // The sources keep the order of the list in the document, so they can be checked by index.
  const auto& s = conditions.potential_source_set->sources;
  EXPECT_EQ(s[0]->sourceType, PotentialSource::POTENTIAL_GIVEN_SURFACE);
  // The value is the C0 of the time function that TIME_ID points to: TIME_ID 1 leads to 60.
  EXPECT_EQ(s[0]->value, 60.0);
  EXPECT_EQ(s[1]->sourceType, PotentialSource::CONVECTION);
  // A convection source needs no time function: H becomes the value and T_INF the second value,
  // here 273.15 + 25 = 298.15.
  EXPECT_EQ(s[1]->value, 15.0);
  EXPECT_DOUBLE_EQ(s[1]->secondValue, 298.15);
  EXPECT_EQ(s[2]->sourceType, PotentialSource::VOLUME_SOURCE);
  EXPECT_EQ(s[2]->propertyNumber, 2);
  EXPECT_EQ(s[2]->value, 5e5);
  EXPECT_EQ(s[3]->sourceType, PotentialSource::HEAT_FLUX);
  // This source gives no SERIES_ID. It receives 4, which follows the 3 given before it and is also
  // its place in the list.
  EXPECT_EQ(s[3]->id, 4);
  EXPECT_EQ(s[3]->value, -100.0);
}

TEST(InputDocument, ElectrostaticDocument) {
  LoggedRun run;
  inputtest::readDocument(R"({
    "metaData": {"type": "VelostraInput", "VelostraVersion": 3},
    "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1, "POST_PROCESSING": 1},
    "2_Analysis_Type": {"STATIC": 1, "NODE_ORDER": 2},
    "4_Shape_Function_Order_Added_Features": {"NODE_ORDER": 1},
    "10_1_Input_Files": {"INPUT_MESH_FILE": 5, "INPUT_MESH_NAME": "cable.neu"},
    "16_Material_Properties": {"16_1_3D_Element_Properties": [
      {"MAT_ID": 1, "ElectricProperty": {"permittivity": {"EPS": 1}}},
      {"MAT_ID": 2, "ElectricProperty": {"permittivity": {"EPS": 4.2}, "conductivity": {"SIGMA": 1e-12}},
       "ThermalProperty": {"K": 0.3}}
    ]},
    "ElectrostaticSources": {
      "EPOTSUF": [{"SERIES": 1, "SMAT": 10, "POT_OR_CHARGE": 1, "TIME_ID": 1},
                  {"SERIES": 2, "SMAT": 11, "POT_OR_CHARGE": 1, "TIME_ID": 2}],
      "POTNODE": [{"SERIES": 3, "DATA": [{"NODE": 5, "VALUE": 0.5}]}]
    },
    "18_Time_Function": [{"TIME_ID": 1, "C0": 1000}, {"TIME_ID": 2, "C0": 0}]
  })");
  // The document names no analysis type, and 0 is the electrostatic one.
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 0);
  // NODE_ORDER appears twice, as 2 in the analysis block and as 1 in the shape function block. The
  // result agrees with the shape function block.
  EXPECT_EQ(conditions.ELEMENT_ORDER, 1);
  // The mesh format may be given by number as well as by name: 5 is FEMAP. The file name comes
  // from INPUT_MESH_NAME here, where the thermal document uses MESH_FILE.
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::FEMAP);
  EXPECT_EQ(conditions.MESH_FILE, "cable.neu");
  ASSERT_EQ(conditions.volume_properties.size(), 2u);
  EXPECT_DOUBLE_EQ(conditions.volume_properties[0].hCoefficient->coefficient(), kEps0);
  EXPECT_DOUBLE_EQ(conditions.volume_properties[1].hCoefficient->coefficient(), 4.2 * kEps0);
  // In an electrostatic run the permittivity goes to hCoefficient and the conductivity to
  // cCoefficient.
  EXPECT_DOUBLE_EQ(conditions.volume_properties[1].cCoefficient->coefficient(), 1e-12);
  // The thermal block of the second material must not turn it into a thermal property, which would
  // have kind 1.
  EXPECT_EQ(conditions.volume_properties[1].propertyKind, 0);
  // Only the two EPOTSUF entries name a surface material; the nodal source adds no surface
  // property.
  ASSERT_EQ(conditions.surface_properties.size(), 2u);
  EXPECT_EQ(conditions.surface_properties[0].id, 10);
  EXPECT_EQ(conditions.surface_properties[1].id, 11);
  // The two EPOTSUF entries come first and the POTNODE entry last, which fixes the indices used
  // below.
  ASSERT_EQ(conditions.potential_source_count, 3);
  const auto& s = conditions.potential_source_set->sources;
  EXPECT_EQ(s[0]->value, 1000.0);
  EXPECT_EQ(s[1]->value, 0.0);
  EXPECT_EQ(s[2]->sourceType, PotentialSource::NODAL_POTENTIAL);
  EXPECT_EQ(s[2]->nodeIds, std::vector<int>{5});
  // Runtime blocks absent: defaults everywhere.
  EXPECT_EQ(conditions.RENUMBERING, 1);
  // With no output block in the document, the post data format falls back to ORMEL.
  EXPECT_EQ(conditions.POST_DATA_FILE, io::ORMEL);
}

TEST(InputDocument, LegacyCardInput) {
  LoggedRun run;
  // The text starts with an asterisk, not a brace, so it is read as cards. The second card carries
  // one number more than the first, and its source is expected to have unit type 1.
  testsupport::writeFile("control.inp", "* legacy control\nEPOTSUF 1 3 1 0\nEPOTSUF 2 4 2 0 1\n");
  inputtest::readInput("control.inp");
  EXPECT_FALSE(io::InputReader::isInputJson());
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 0);
  // The cards describe no material, yet one volume property with id 1 is present afterwards.
  ASSERT_EQ(conditions.volume_properties.size(), 1u);
  EXPECT_EQ(conditions.volume_properties[0].id, 1);
  // Unlike the sources of a JSON document, the cards leave no surface properties behind.
  EXPECT_TRUE(conditions.surface_properties.empty());
  ASSERT_EQ(conditions.potential_source_count, 2);
  EXPECT_EQ(conditions.potential_source_set->sources[0]->sourceType, PotentialSource::POTENTIAL_GIVEN_SURFACE);
  EXPECT_EQ(conditions.potential_source_set->sources[1]->sourceType, PotentialSource::CHARGE_GIVEN_SURFACE);
  EXPECT_EQ(conditions.potential_source_set->sources[1]->unitType, 1);
}

TEST(InputDocument, RingExample) {
  LoggedRun run;
  testing::internal::CaptureStderr();
  // Reads the example straight from the source tree, so a change to that file has to be matched by
  // the values below.
  inputtest::readInput(testsupport::sourcePath("ThermalExample/ring/input_sample_3D_ring.json"));
  // The shipped example must be read without a single warning.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::ORMEL);
  EXPECT_EQ(conditions.MESH_FILE, "ring.orm");
  EXPECT_DOUBLE_EQ(conditions.ICCG_CONV, 1e-10);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 5000);
  ASSERT_EQ(conditions.volume_properties.size(), 1u);
  EXPECT_EQ(conditions.volume_properties[0].hCoefficient->coefficient(), 25.0);
  ASSERT_EQ(conditions.surface_properties.size(), 2u);
  ASSERT_EQ(conditions.potential_source_count, 3);
  const auto& s = conditions.potential_source_set->sources;
  EXPECT_EQ(s[0]->value, 40.0);
  EXPECT_EQ(s[1]->value, 50.0);
  EXPECT_EQ(s[1]->secondValue, 20.0);
  EXPECT_EQ(s[2]->value, 200000.0);
}

}  // namespace
