// Material properties: volume entries in input order with thermal, electric
// and elastic values by analysis type, and the surface numbers referred to.
#include <gtest/gtest.h>

#include "core/io/RunRefusal.h"

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;

// Expected coefficients are multiples of this factor, because EPS is read as a relative
// permittivity: EPS 2 must come out as 2 * 8.854187817e-12.
const double kEps0 = 8.854187817e-12;

// Runs the whole control-input read, not the material reader alone. File and reader end with this
// call, so the tests look at what stays behind in the global conditions.
void readControl(const std::string& text) {
  testsupport::writeFile("m.json", text);
  io::File file("m.json", io::File::TEXT_FILE);
  io::InputReader reader(&file);
  reader.readControlInput();
}

// The type is pasted in as raw JSON, so a text type must bring its own quotes, as the "thermal"
// case below does. The entries are the comma-separated inside of the array.
std::string materials(const std::string& entries, const std::string& type = "0") {
  return R"({"2_Analysis_Type":{"ANALYSIS_TYPE":)" + type +
         R"(},"16_Material_Properties":{"16_1_3D_Element_Properties":[)" + entries + "]}}";
}

// Keeps the order of the list, so a comparison with the result checks the order as well as the
// numbers.
std::vector<int> ids(const std::vector<fem::MaterialProperty>& properties) {
  std::vector<int> out;
  for (const auto& p : properties) out.push_back(p.id);
  return out;
}

TEST(MaterialInput, NoMaterialsGiveOneDefaultProperty) {
  for (const char* text : {"{}", "not json at all"}) {
    LoggedRun run;
    testsupport::writeFile("m.inp", text);
    {
      io::File file("m.inp", io::File::TEXT_FILE);
      io::InputReader reader(&file);
      reader.readControlInput();
    }
    // A wrong size must end the test here, since the next line takes element 0.
    ASSERT_EQ(conditions.volume_properties.size(), 1u);
    const fem::MaterialProperty& p = conditions.volume_properties[0];
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.propertyKind, 0);
    EXPECT_EQ(p.hCoefficient->coefficient(), 0.0);
    // The default property has no c coefficient object at all, whereas an entry read from the
    // input has one that holds 0 when no conductivity is given.
    EXPECT_EQ(p.cCoefficient, nullptr);
    EXPECT_EQ(fem::MaterialProperty::no_volumeProperties, 1);
    EXPECT_TRUE(conditions.surface_properties.empty());
    EXPECT_EQ(fem::MaterialProperty::no_surfaceProperties, 0);
  }
}

// A MAT_ID given twice once let the last entry win unnoticed: refused.
TEST(MaterialInput, AMaterialGivenTwiceIsRefused) {
  LoggedRun run;
  try {
    // The text "3" counts as the number 3, so entry 2 collides with entry 0. Indexes in the
    // message count from 0.
    readControl(materials(R"({"MAT_ID":3},{"MAT_ID":1},{"MAT_ID":"3"})"));
    ADD_FAILURE() << "read";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[2]/MAT_ID: MAT_ID 3 is given again; entry 0 "
              "has it already, and each material has one entry");
  }
}

TEST(MaterialInput, OrderAndValues) {
  LoggedRun run;
  // The entries with MAT_ID 0 and -2, the one without a MAT_ID and the bare 5 are skipped without
  // an error. That leaves 3, 1 and 2, in input order and not sorted.
  readControl(materials(
      R"({"MAT_ID":3,"ElectricProperty":{"permittivity":{"EPS":2}}},)"
      R"({"MAT_ID":1,"ElectricProperty":{"permittivity":{"EPS":"4.5"},"conductivity":{"SIGMA":"1e3"}}},)"
      R"({"MAT_ID":0,"ElectricProperty":{"permittivity":{"EPS":9}}},)"
      R"({"MAT_ID":-2},{"EPS":1},5,)"
      R"({"MAT_ID":"2","ElectricProperty":{"permittivity":{"EPS":3}},"ElasticProperty":{"E":2.1e11,"nu":0.3,"rho":"7850"}})"));
  EXPECT_EQ(ids(conditions.volume_properties), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(fem::MaterialProperty::no_volumeProperties, 3);
  EXPECT_DOUBLE_EQ(conditions.volume_properties[0].hCoefficient->coefficient(), 2 * kEps0);
  EXPECT_EQ(conditions.volume_properties[0].youngsModulus, 0.0);
  for (size_t i : {2u}) {
    const fem::MaterialProperty& p = conditions.volume_properties[i];
    EXPECT_DOUBLE_EQ(p.hCoefficient->coefficient(), 3 * kEps0);
    EXPECT_DOUBLE_EQ(p.cCoefficient->coefficient(), 0.0);
    EXPECT_EQ(p.propertyKind, 0);
    EXPECT_EQ(p.surfaceProperty, 0);
    EXPECT_DOUBLE_EQ(p.youngsModulus, 2.1e11);
    EXPECT_DOUBLE_EQ(p.poissonRatio, 0.3);
    EXPECT_DOUBLE_EQ(p.density, 7850.0);
  }
  // Numbers written as text are read like plain ones. Only the permittivity is scaled: "4.5"
  // becomes 4.5 * kEps0, while SIGMA "1e3" arrives as 1000.
  const fem::MaterialProperty& p1 = conditions.volume_properties[1];
  EXPECT_DOUBLE_EQ(p1.hCoefficient->coefficient(), 4.5 * kEps0);
  EXPECT_DOUBLE_EQ(p1.cCoefficient->coefficient(), 1e3);
  EXPECT_EQ(p1.youngsModulus, 0.0);
}

TEST(MaterialInput, ThermalOrElectricByAnalysisType) {
  struct Case {
    const char* type;
    const char* entry;
    double h, c;
    int kind;
  };
  // Under type 1 the thermal keys have an order: K 20 beats CONDUCTIVITY 10, and k 30 in the
  // nested conductivity object beats both CONDUCTIVITY and the outer k, "5*2" or 10. Row three
  // takes K 12.5 although a permittivity stands beside it. Row four has no ThermalProperty and
  // gets the electric values with kind 0. Types 0 and 2 pass over ThermalProperty: row five ends
  // with 0 for both coefficients, row six with the permittivity.
  const Case cases[] = {
      {"1", R"({"MAT_ID":1,"ThermalProperty":{"CONDUCTIVITY":10,"K":20}})", 20, 0, 1},
      {"1", R"({"MAT_ID":1,"ThermalProperty":{"CONDUCTIVITY":10,"k":"5*2","conductivity":{"k":30}}})", 30, 0, 1},
      {"1", R"({"MAT_ID":1,"ThermalProperty":{"K":"12.5"},"ElectricProperty":{"permittivity":{"EPS":2}}})", 12.5, 0, 1},
      {"\"thermal\"", R"({"MAT_ID":1,"ElectricProperty":{"permittivity":{"EPS":2},"conductivity":{"SIGMA":5}}})",
       2 * kEps0, 5, 0},
      {"0", R"({"MAT_ID":1,"ThermalProperty":{"CONDUCTIVITY":10,"K":20}})", 0, 0, 0},
      {"2", R"({"MAT_ID":1,"ThermalProperty":{"K":20},"ElectricProperty":{"permittivity":{"EPS":1}}})", kEps0, 0, 0},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    readControl(materials(c.entry, c.type));
    ASSERT_EQ(conditions.volume_properties.size(), 1u) << c.entry;
    const fem::MaterialProperty& p = conditions.volume_properties[0];
    EXPECT_DOUBLE_EQ(p.hCoefficient->coefficient(), c.h) << c.entry;
    // Checked with ASSERT because the next lines dereference it; an entry from the input must have
    // this object even when its value is 0.
    ASSERT_NE(p.cCoefficient, nullptr) << c.entry;
    EXPECT_DOUBLE_EQ(p.cCoefficient->coefficient(), c.c) << c.entry;
    EXPECT_EQ(p.cCoefficient->kind, 0) << c.entry;
    EXPECT_EQ(p.propertyKind, c.kind) << c.entry;
  }
}

TEST(MaterialInput, SurfaceNumbersFromEveryPlace) {
  LoggedRun run;
  // Held as is: the input phase refuses the EPOTSUF given as a number before
  // this reader, which takes the TPOTSUF beside it.
  inputtest::holdDocumentUnchecked(R"({
    "17_Field_Source": [
      {"TCONV": {"SMAT_ID": 5, "H": 1, "T_INF": 0}},
      {"EPOTSUF": {"SMAT_ID": 9, "TIME_ID": 0}, "TPOTSUF": {"SMAT_ID": 10, "TIME_ID": 0},
       "THFLUX": {"SMAT_ID": "7", "TIME_ID": 0}},
      {"EPOTSUF": 1, "TPOTSUF": {"SMAT_ID": 11, "TIME_ID": 0}},
      {"TPOTNODE": {"SMAT_ID": 40}, "EPOTVOL": {"SMAT_ID": 41, "VMAT_ID": 1, "TIME_ID": 0}},
      {"THFLUX": {"SMAT_ID": 0, "TIME_ID": 0}}
    ],
    "13_Boundary_Conditions": {
      "STRUCTURAL_SURFACE_TRACTIONS": [{"SMAT_ID": 2}, 7],
      "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": -4}, {"SMAT_ID": 12}],
      "CONTACT_PAIRS": [{"SLAVE_SMAT": 5, "SLAVE_SURFACE_ID": 30, "MASTER_SURFACE": 13},
                        {"SLAVE_SURFACE_ID": 14}]
    },
    "PotentialSources": {"TPOTSUF": [{"SMAT": 15, "SMAT_ID": 31, "TIME_ID": 0}, {"SMAT": 16, "TIME_ID": 0}]}
  })");
  // No file is needed here: the reader works on the document held above, so a null file will do.
  io::InputReader(nullptr).readMaterialProperties();
  // The result is sorted and free of duplicates: 5 comes from TCONV and from SLAVE_SMAT but is
  // listed once. Within one field source EPOTSUF 9 hides TPOTSUF 10, while 11 counts because the
  // EPOTSUF beside it is no object. SLAVE_SMAT 5 wins over SLAVE_SURFACE_ID 30, and SMAT 15 over
  // SMAT_ID 31. Node and volume sources (40, 41), the numbers 0 and -4 and the bare 7 give
  // nothing.
  EXPECT_EQ(ids(conditions.surface_properties), (std::vector<int>{2, 5, 7, 9, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(fem::MaterialProperty::no_surfaceProperties, 10);
  for (const auto& p : conditions.surface_properties) {
    EXPECT_EQ(p.surfaceProperty, 1);
    EXPECT_EQ(p.cCoefficient, nullptr);
  }
}

// Surface sources of every sources object get their surface property, so
// that the sources find it when the mesh is prepared.
TEST(MaterialInput, SurfaceNumbersFromTheSourcesObjectInUse) {
  LoggedRun run;
  readControl(R"({"ElectrostaticSources": {"EPOTSUF": [{"SMAT": 6, "TIME_ID": 0}]},
                  "PotentialSources": {"EPOTSUF": [{"SMAT": 8, "TIME_ID": 0}]}})");
  // With both objects present only ElectrostaticSources counts: its 6 gets a property, the 8 under
  // PotentialSources gets none.
  EXPECT_EQ(ids(conditions.surface_properties), (std::vector<int>{6}));
  ASSERT_EQ(conditions.potential_source_count, 1);
  // The source carries the same number as the surface property above, which is what links the two.
  EXPECT_EQ(conditions.potential_source_set->sources[0]->propertyNumber, 6);
}

TEST(MaterialInput, RebuiltOnEveryCall) {
  LoggedRun run;
  readControl(materials(R"({"MAT_ID":4},{"MAT_ID":5})"));
  EXPECT_EQ(ids(conditions.volume_properties), (std::vector<int>{4, 5}));
  // Drops the held document but leaves conditions as they are, so 4 and 5 can only vanish below if
  // the second read rebuilds the list instead of adding to it.
  clearInputJson();
  readControl(materials(R"({"MAT_ID":6})"));
  EXPECT_EQ(ids(conditions.volume_properties), (std::vector<int>{6}));
  EXPECT_EQ(fem::MaterialProperty::no_volumeProperties, 1);
}

}  // namespace
