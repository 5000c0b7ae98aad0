/*
 * Calls the readers of the single settings blocks directly and checks what they refuse, what they
 * store and what they echo. The readers take no arguments: they work on the document that hold()
 * places in the global inputJson, and leave their results in conditions, standaloneBlockValues()
 * and validJson. A test therefore resets the settings, holds a document, calls a reader and only
 * then looks at the results. Refusals are compared as text through rejection(), which gives an
 * empty text when the reader accepted the block.
 */
#include "input/StandaloneBlockReaders.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "SettingsBlocksSupport.h"

namespace {

using settingstest::errorWithValue;
using settingstest::rejection;

// Gives the tests reset settings and a run that lasts for the whole test. The held document is not
// cleared here, so a test must hold its own before it calls a reader.
class StandaloneBlockReaders : public ::testing::Test {
 protected:
  // The settings are global and would otherwise carry values from one test into the next.
  void SetUp() override { config::resetConditions(); }
  // Parses the text and makes it the document the readers see. The namespace must be written out,
  // since this method hides the function of the same name.
  void hold(const std::string& text) { settingstest::hold(inputtest::parse(text)); }
  // Lives as long as the test object, so its log can be checked after several readers were called.
  inputtest::LoggedRun run;
};

// Builds the exact text of a failed range check, including the space after the line break. For
// "SOLVER" the second line reads " check key SOLVER".
std::string keyError(const std::string& key) {
  return "ERROR: in input json file.\n check key " + key;
}

// Feeds values outside the permitted ranges, with a few accepted ones between them, and checks
// that the refusal names the offending key.
TEST_F(StandaloneBlockReaders, RangeChecksNameTheKey) {
  struct Case {
    const char* document;
    // The readers share this signature, which lets one table drive them. Their return value is not
    // looked at here; a refusal is seen through rejection().
    bool (*read)();
    const char* key;  // "" accepted
  };
  // Neighbouring values mark the limits: DIV_ITERATIONS 2 is refused and 3 accepted, POINTS_IN_1D
  // 11 is refused and 12 accepted, SOLVER 5 is refused and 11 accepted. Rows for 10_2 carry
  // POST_DATA_FILE because leaving it out is an error of its own, which would hide the range
  // check. DELTA_Z_THETA "-0.5" shows that a quoted number is evaluated before its range is
  // checked.
  const Case cases[] = {
      {R"({"5_Convergence_Conditions": {"ICCG_CONV": 1}})", _readBlock5_Convergence_Conditions, "ICCG_CONV"},
      {R"({"5_Convergence_Conditions": {"ICCG_CONV": 0.5, "ACCEL_FACTOR": 10}})", _readBlock5_Convergence_Conditions, "ACCEL_FACTOR"},
      {R"({"5_Convergence_Conditions": {"DIV_FACTOR": 0}})", _readBlock5_Convergence_Conditions, "DIV_FACTOR"},
      {R"({"5_Convergence_Conditions": {"DIV_ITERATIONS": 2}})", _readBlock5_Convergence_Conditions, "DIV_ITERATIONS"},
      {R"({"5_Convergence_Conditions": {"SOLVER": 5}})", _readBlock5_Convergence_Conditions, "SOLVER"},
      {R"({"5_Convergence_Conditions": {"SOLVER": 20, "MAX_ITERATIONS": -1}})", _readBlock5_Convergence_Conditions, "MAX_ITERATIONS"},
      {R"({"5_Convergence_Conditions": {"ACCEL_FACTOR": 0, "DIV_ITERATIONS": 3, "SOLVER": 11}})", _readBlock5_Convergence_Conditions, ""},
      {R"({"6_Gaussian_Integral_Point": {"POINTS_IN_1D": 11}})", _readBlock6_Gaussian_Integral_Point, "POINTS_IN_1D"},
      {R"({"6_Gaussian_Integral_Point": {"POINTS_IN_1D": 12, "POINT_IN_TRIANGLE": -3}})", _readBlock6_Gaussian_Integral_Point, ""},
      {R"({"6_Gaussian_Integral_Point": {"POINT_IN_TRIANGLE": 5}})", _readBlock6_Gaussian_Integral_Point, "POINT_IN_TRIANGLE"},
      {R"({"6_Gaussian_Integral_Point": {"ELEMENT_ORDER": 3}})", _readBlock6_Gaussian_Integral_Point, "ELEMENT_ORDER"},
      {R"({"10_2_Output_Files": {"POST_DATA_FILE": 2, "AVERAGE": -2}})", _readBlock10_2_Output_Files, "AVERAGE"},
      {R"({"10_2_Output_Files": {"POST_DATA_FILE": 2, "WIDE": 3}})", _readBlock10_2_Output_Files, "WIDE"},
      {R"({"10_2_Output_Files": {"POST_DATA_FILE": 2, "POST_COORDINATE": -1}})", _readBlock10_2_Output_Files, "POST_COORDINATE"},
      {R"({"10_2_Output_Files": {"POST_DATA_FILE": 2, "ELEM_OUT": 2}})", _readBlock10_2_Output_Files, "ELEM_OUT"},
      {R"({"12_Geometry": {"GEOMETRY": 5}})", _readBlock12_Geometry, "GEOMETRY"},
      {R"({"12_Geometry": {"GEOMETRY": 0, "DELTA_Z_THETA": "-0.5"}})", _readBlock12_Geometry, "DELTA_Z_THETA"},
      {R"({"00_Sample": {"SAMPLE1": 1, "SAMPLE2": 2}})", _readBlock00_Sample, "SAMPLE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    config::resetConditions();
    hold(c.document);
    // Turned into a std::string so that the test for an accepted row compares content and not
    // pointers.
    const std::string key = c.key;
    EXPECT_EQ(rejection([&] { c.read(); }), key.empty() ? "" : keyError(key));
  }
}

// Separates three situations: a block without its required key, a document without the block, and
// no document at all.
TEST_F(StandaloneBlockReaders, MissingBlocksAndKeys) {
  hold(R"({"10_2_Output_Files": {"WIDE": 1}, "12_Geometry": {"GEOMETRY": "0"}, "00_Sample": {"SAMPLE2": 1}})");
  // The const reference matters: looking up a member through a non-const Json::Value would insert
  // it when it is missing and so change the held document.
  const Json::Value& document = inputJson;
  EXPECT_EQ(rejection(_readBlock10_2_Output_Files),
            errorWithValue("No POST_DATA_FILE key found.", document["10_2_Output_Files"]));
  // GEOMETRY is present here, but as the text "0", and is reported as not found.
  EXPECT_EQ(rejection(_readBlock12_Geometry),
            errorWithValue("No GEOMETRY keys found.", document["12_Geometry"]));
  EXPECT_EQ(rejection(_readBlock00_Sample),
            errorWithValue("No SAMPLE1 keys found.", document["00_Sample"]));

  // The key is there and is a number, but 7 is not accepted for this block, so the message differs
  // from the one for a missing key.
  hold(R"({"10_2_Output_Files": {"POST_DATA_FILE": 7}})");
  EXPECT_EQ(rejection(_readBlock10_2_Output_Files),
            errorWithValue("Invalid POST_DATA_FILE. Unsupported POST_DATA_FILE for this block. "
                           "Allowed examples: NONE, MORVIK, HYPERVIEW, JSON, GMSH, HDF5, GiD, "
                           "ORMEL_CSV (some formats may be restricted for post).",
                           inputJson["10_2_Output_Files"]));

  // Blocks 5, 6 and 10_2 fall back to their defaults with a notice; 12 is required.
  hold(R"({"metaData": {}})");
  // The order of these calls matters, because the log check below looks for their three notices as
  // one unbroken text.
  EXPECT_TRUE(_readBlock5_Convergence_Conditions());
  EXPECT_TRUE(_readBlock6_Gaussian_Integral_Point());
  EXPECT_TRUE(_readBlock10_2_Output_Files());
  EXPECT_TRUE(_readBlock00_Sample());
  // The document is named by its members, not echoed.
  EXPECT_EQ(rejection(_readBlock12_Geometry),
            "ERROR: No '12_Geometry' key found in JSON.\nthe document's members: \"metaData\"\n");
  const std::string log = run.checkLog();
  EXPECT_NE(log.find("MESSAGE: No '5_Convergence_Conditions' key found in JSON. Use default "
                     "parameters instead.\n\nMESSAGE: No '6_Gaussian_Integral_Point' key found in "
                     "JSON. Use default parameters instead.\n\nMESSAGE: No '10_2_Output_Files' key "
                     "found in JSON. Use default parameters instead.\n"),
            std::string::npos);
  // The defaults are compared exactly, as no arithmetic lies between the stored value and the
  // literal.
  EXPECT_EQ(conditions.ICCG_CONV, 1e-6);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 0);
  EXPECT_EQ(standaloneBlockValues().ACCEL_FACTOR, 1.02);

  // Without a held document nothing is read.
  clearInputJson();
  // The reader that just refused a document without its block now returns true, because no
  // document is held.
  EXPECT_TRUE(_readBlock12_Geometry());
  EXPECT_TRUE(_readBlock00_Sample());
}

// Follows accepted values to their two destinations: the settings, where they may be converted,
// and validJson, which repeats the accepted keys.
TEST_F(StandaloneBlockReaders, AcceptedValuesAreStoredAndEchoed) {
  hold(R"({
    "5_Convergence_Conditions": {"ICCG_CONV": "1e-8", "MAX_ITERATIONS": 500, "DIV_ITERATIONS": 4.0,
                                 "SOLVER": "10"},
    "6_Gaussian_Integral_Point": {"POINTS_IN_1D": 4, "ELEMENT_ORDER": 1, "CONVERT_TO_SECOND_ORDER": "1"},
    "10_2_Output_Files": {"POST_DATA_FILE": "femap", "AVERAGE": -1},
    "12_Geometry": {"GEOMETRY": 0, "DELTA_Z_THETA": "2*0.01"}})");
  // The four readers share one held document and add their blocks to the same validJson, which is
  // compared as a whole further down.
  _readBlock5_Convergence_Conditions();
  _readBlock6_Gaussian_Integral_Point();
  _readBlock10_2_Output_Files();
  _readBlock12_Geometry();
  // Strings are not numbers here: "ICCG_CONV" and "SOLVER" keep their defaults.
  EXPECT_EQ(conditions.ICCG_CONV, 1e-6);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 500);
  // 4.0 is written as a real number but has no fraction, so it is taken as the integer 4.
  EXPECT_EQ(standaloneBlockValues().DIV_ITERATIONS, 4);
  EXPECT_EQ(standaloneBlockValues().SOLVER, 0);
  // The document asks for order 1 together with CONVERT_TO_SECOND_ORDER, and order 2 is stored.
  // The echo below shows 2 as well, not the 1 that was given.
  EXPECT_EQ(conditions.ELEMENT_ORDER, 2);
  EXPECT_EQ(standaloneBlockValues().POINTS_IN_1D, 4);
  EXPECT_EQ(conditions.POST_DATA_FILE, io::FEMAP);
  EXPECT_EQ(standaloneBlockValues().AVERAGE, -1);
  // The text is evaluated as an expression, 2 * 0.01 = 0.02, while the echo keeps it as written.
  EXPECT_DOUBLE_EQ(conditions.geometry_thickness, 0.02);
  // ICCG_CONV and SOLVER are missing from the echo because their quoted values were not taken.
  EXPECT_EQ(validJson, inputtest::parse(R"({
    "5_Convergence_Conditions": {"DIV_ITERATIONS": 4.0, "MAX_ITERATIONS": 500},
    "6_Gaussian_Integral_Point": {"POINTS_IN_1D": 4, "ELEMENT_ORDER": 2, "CONVERT_TO_SECOND_ORDER": "1"},
    "10_2_Output_Files": {"POST_DATA_FILE": "femap", "AVERAGE": -1},
    "12_Geometry": {"GEOMETRY": 0, "DELTA_Z_THETA": "2*0.01"}})"));

  // An axisymmetric model gives an angle in degrees, kept only as radians.
  config::resetConditions();
  hold(R"({"12_Geometry": {"GEOMETRY": 1, "DELTA_Z_THETA": 90}})");
  _readBlock12_Geometry();
  // 90 degrees must become pi / 2; acos(-1.0) supplies pi. The thickness stays 0 for this
  // geometry.
  EXPECT_DOUBLE_EQ(standaloneBlockValues().DELTA_Z_THETA, std::acos(-1.0) / 2);
  EXPECT_EQ(conditions.geometry_thickness, 0.0);
}

}  // namespace
