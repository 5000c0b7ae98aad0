// The optional runtime blocks 3 to 12 and the head of block 13: values,
// fallbacks, top-level copies and the echo.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/io/RunRefusal.h"

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;
using inputtest::parse;

// Holds text as the input document and reads the runtime blocks only.
void readRuntime(const std::string& text) {
  // Puts the text in place without going through a control file, so the source and material
  // readings play no part in these tests.
  inputtest::holdDocument(text);
  // A false result would mean that no JSON input is held. The assertion ends this helper but not
  // the calling test, which goes on to its own checks.
  ASSERT_TRUE(readJsonRuntimeParameters());
}

TEST(RuntimeParameterBlocks, CardInputReadsNothing) {
  LoggedRun run;
  testsupport::writeFile("c.dat", "EPOTSUF 1 2 1 0\n");
  {
    // The inner block destroys the reader and the file before the runtime blocks are asked for, so
    // that call depends on what the reading left behind and not on these objects.
    io::File file("c.dat", io::File::TEXT_FILE);
    io::InputReader reader(&file);
    reader.readControlInput();
  }
  // Card input leaves no JSON document to read from, and the function says so by its result
  // instead of throwing.
  EXPECT_FALSE(readJsonRuntimeParameters());
}

TEST(RuntimeParameterBlocks, AbsentBlocksKeepDefaults) {
  LoggedRun run;
  conditions.ELEMENT_ORDER = 2;  // as "2_Analysis_Type" may have set it
  // (Blocks of another JSON type than an object are refused before reading.)
  readRuntime("{}");
  // A reference to the live parameters, so it shows the state after the reading.
  const auto& p = conditions.json_runtime_parameters;
  EXPECT_EQ(p.RENUMBERING, 1);
  EXPECT_EQ(conditions.RENUMBERING, 1);
  EXPECT_EQ(conditions.ICCG_CONV, 1e-6);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 1000);
  EXPECT_EQ(conditions.POST_DATA_FILE, io::ORMEL);
  EXPECT_EQ(conditions.FAR_BOUNDARY_CONDITION, 0);
  EXPECT_EQ(conditions.DISTANCE_JUDGE, 1e-4);
  // Neither block 4 nor block 6 is present, so nothing touches the order set above. An empty block
  // would change it, as the test of the order blocks shows.
  EXPECT_EQ(conditions.ELEMENT_ORDER, 2);
  EXPECT_EQ(p.INITIAL_STEP, -1);
  // The echo is an empty object and not null; JsonCpp treats the two as different values.
  EXPECT_EQ(validJson, Json::Value(Json::objectValue));
}

TEST(RuntimeParameterBlocks, EveryBlockAndCopy) {
  LoggedRun run;
  // Numbers appear in several forms on purpose: plain, as text and as expressions. The nested 5_2
  // block is stored in the same flat structure as the block around it.
  const std::string text = R"({
    "3_Potential_Gauge_Conditions": {"RENUMBERING": 0, "SCALING": "0", "LINE_SEARCH": 1, "MATRIX_ASYMMETRICITY": 1},
    "4_Shape_Function_Order_Added_Features": {"NODE_ORDER": 2, "QUAD_TRI": 1, "PARALLEL_NO": 4, "PARALLEL_OPTION": 2},
    "5_Convergence_Conditions": {"ICCG_CONV": "1e-8", "ACCEL_FACTOR": "2/2", "DIV_FACTOR": 5, "DIV_ITERATIONS": 3,
      "SOLVER": 2, "THETA": 0.5, "MAX_ITERATIONS": "2*500",
      "5_2_Nonlinear_Convergence_Condition": {"NON_LINEAR_CONV": 1e-4, "RELAXATION": 0.7, "NO_ITERATIONS": 50,
        "INIT_OPTION": 1, "ICCG_CONV_RATIO": 0.1, "CHECK_B": 2, "NON_LINEAR_METHOD": 3}},
    "7_Initial_Conditions": {"INITIAL_STEP": 0, "DATA_TYPE": 1, "INITIAL_PHASE": 0.25, "MULTI": 2, "OUTPUT_STEP_NO": 4},
    "8_Calculation_Step": {"NO_STEPS": [1, "2", 3.0], "DELTA_TIME": [0.1, "1/4", 0], "INITIAL_TIME": 1.5},
    "9_Output_Step": {"TIME_DIFF": 1, "RESTART_FILE_OPTION": 1, "ALL_STEP_OUTPUT": 1, "OUTPUT_STEP_SET": [[1, 2], []]},
    "10_2_Output_Files": {"POST_DATA_FILE": "femap", "ELEM_OUT": 0, "NODE_OUT": 0, "AVERAGE": 1, "WIDE": 1},
    "10_3_Post_Files": {"MESH": 1, "ELECTRIC": 1},
    "11_Print_Output": {"CURRENT": 1},
    "12_Geometry": {"GEOMETRY": 2, "DELTA_Z_THETA": "0.5*2"},
    "13_Boundary_Conditions": {"FAR_BOUNDARY_CONDITION": 1, "PHI_BOUNDARY_CONDITION": 3.5, "DISTANCE_JUDGE": 0.001}
  })";
  readRuntime(text);
  const auto& p = conditions.json_runtime_parameters;
  EXPECT_EQ(p.RENUMBERING, 0);
  EXPECT_EQ(p.SCALING, 0);
  EXPECT_EQ(p.LINE_SEARCH, 1);
  EXPECT_EQ(p.MATRIX_ASYMMETRICITY, 1);
  EXPECT_EQ(p.NODE_ORDER, 2);
  EXPECT_EQ(p.QUAD_TRI, 1);
  EXPECT_EQ(p.PARALLEL_NO, 4);
  EXPECT_EQ(p.PARALLEL_OPTION, 2);
  EXPECT_DOUBLE_EQ(p.ICCG_CONV, 1e-8);
  EXPECT_EQ(p.ACCEL_FACTOR, 1.0);
  EXPECT_EQ(p.DIV_FACTOR, 5.0);
  EXPECT_EQ(p.DIV_ITERATIONS, 3);
  EXPECT_EQ(p.SOLVER, 2);
  EXPECT_EQ(p.THETA, 0.5);
  EXPECT_EQ(p.MAX_ITERATIONS, 1000);
  EXPECT_EQ(p.NON_LINEAR_CONV, 1e-4);
  EXPECT_EQ(p.RELAXATION, 0.7);
  EXPECT_EQ(p.NO_ITERATIONS, 50);
  EXPECT_EQ(p.INIT_OPTION, 1);
  EXPECT_EQ(p.ICCG_CONV_RATIO, 0.1);
  EXPECT_EQ(p.CHECK_B, 2.0);
  EXPECT_EQ(p.NON_LINEAR_METHOD, 3);
  EXPECT_EQ(p.INITIAL_STEP, 0);
  EXPECT_EQ(p.DATA_TYPE, 1);
  EXPECT_EQ(p.INITIAL_PHASE, 0.25);
  EXPECT_EQ(p.MULTI, 2);
  EXPECT_EQ(p.OUTPUT_STEP_NO, 4);
  // The text "2" and the real 3.0 both become integers. The parentheses keep the commas in the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(p.NO_STEPS, (std::vector<int>{1, 2, 3}));
  // "1/4" gives 0.25, so expressions divide as real numbers and not as integers.
  EXPECT_EQ(p.DELTA_TIME, (std::vector<double>{0.1, 0.25, 0.0}));
  EXPECT_EQ(p.INITIAL_TIME, 1.5);
  EXPECT_EQ(p.TIME_DIFF, 1);
  EXPECT_EQ(p.RESTART_FILE_OPTION, 1);
  EXPECT_EQ(p.ALL_STEP_OUTPUT, 1);
  // The empty inner list is kept as a set of its own, so the position of each set is preserved.
  EXPECT_EQ(p.OUTPUT_STEP_SET, (std::vector<std::vector<int>>{{1, 2}, {}}));
  EXPECT_EQ(p.POST_DATA_FILE, io::FEMAP);
  EXPECT_EQ(p.ELEM_OUT, 0);
  EXPECT_EQ(p.NODE_OUT, 0);
  EXPECT_EQ(p.AVERAGE, 1);
  EXPECT_EQ(p.WIDE, 1);
  EXPECT_EQ(p.MESH, 1);
  EXPECT_EQ(p.ELECTRIC, 1);
  EXPECT_EQ(p.CURRENT, 1);
  EXPECT_EQ(p.GEOMETRY, 2);
  EXPECT_EQ(p.DELTA_Z_THETA, 1.0);
  EXPECT_EQ(p.FAR_BOUNDARY_CONDITION, 1);
  EXPECT_EQ(p.PHI_BOUNDARY_CONDITION, 3.5);
  EXPECT_EQ(p.DISTANCE_JUDGE, 0.001);
  // Top-level copies.
  EXPECT_EQ(conditions.RENUMBERING, 0);
  EXPECT_DOUBLE_EQ(conditions.ICCG_CONV, 1e-8);
  EXPECT_EQ(conditions.MAX_ITERATIONS, 1000);
  // Comes from NODE_ORDER 2 in block 4, as the document has no block 6 to override it.
  EXPECT_EQ(conditions.ELEMENT_ORDER, 2);
  EXPECT_EQ(conditions.POST_DATA_FILE, io::FEMAP);
  EXPECT_EQ(conditions.FAR_BOUNDARY_CONDITION, 1);
  EXPECT_EQ(conditions.DISTANCE_JUDGE, 0.001);
  // Derived from DISTANCE_JUDGE: 0.001 squared is 1e-6. The comparison leaves room for the
  // rounding of the product.
  EXPECT_DOUBLE_EQ(conditions.distance_judge_squared, 1e-6);
  // Every block echoed unchanged, in reading order.
  const Json::Value doc = parse(text);
  // The echo keeps the text the user wrote, so "2*500" stays an expression here although the
  // parameter above holds 1000.
  EXPECT_EQ(validJson, doc);
  EXPECT_EQ(validJson.getMemberNames(), doc.getMemberNames());
}

TEST(RuntimeParameterBlocks, ElementOrderFromTheLastOrderBlock) {
  struct Case {
    const char* blocks;
    // The first is the order in the conditions, the second the one in the runtime parameters. They
    // can differ: with NODE_ORDER 0 the conditions keep their 2 while the parameters hold 1.
    int order, storedOrder;
    const char* echo6;  // expected echo of block 6, "" when none
  };
  // Converting to second order turns ELEMENT_ORDER 1 into 2, and the echo then shows the 2. A
  // block without ELEMENT_ORDER gets none added to its echo. An empty block 4 or 6 sets the order
  // to 1. In the last case block 4 asks for 2 and block 6 for 1, and block 6 decides.
  const Case cases[] = {
      {R"("6_Gaussian_Integral_Point": {"CONVERT_TO_SECOND_ORDER": 1})", 2, 2,
       R"({"CONVERT_TO_SECOND_ORDER": 1})"},
      {R"("6_Gaussian_Integral_Point": {"ELEMENT_ORDER": 1, "CONVERT_TO_SECOND_ORDER": "1"})", 2, 2,
       R"({"ELEMENT_ORDER": 2, "CONVERT_TO_SECOND_ORDER": "1"})"},
      {R"("6_Gaussian_Integral_Point": {"POINTS_IN_1D": 2, "ELEMENT_ORDER": "2", "CONVERT_TO_SECOND_ORDER": 0})",
       2, 2, R"({"POINTS_IN_1D": 2, "ELEMENT_ORDER": 2, "CONVERT_TO_SECOND_ORDER": 0})"},
      {R"("6_Gaussian_Integral_Point": {})", 1, 1, ""},
      {R"("4_Shape_Function_Order_Added_Features": {})", 1, 1, ""},
      {R"("4_Shape_Function_Order_Added_Features": {"NODE_ORDER": 0})", 2, 1, ""},
      {R"("4_Shape_Function_Order_Added_Features": {"NODE_ORDER": 2}, "6_Gaussian_Integral_Point": {"ELEMENT_ORDER": 1})",
       1, 1, R"({"ELEMENT_ORDER": 1})"},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    // Starting from 2 makes a block that sets the order to 1 distinguishable from one that leaves
    // it alone.
    conditions.ELEMENT_ORDER = 2;  // "NODE_ORDER" 2 of "2_Analysis_Type"
    readRuntime(std::string("{") + c.blocks + "}");
    EXPECT_EQ(conditions.ELEMENT_ORDER, c.order) << c.blocks;
    EXPECT_EQ(conditions.json_runtime_parameters.ELEMENT_ORDER, c.storedOrder) << c.blocks;
    if (*c.echo6 != '\0') {
      EXPECT_EQ(validJson["6_Gaussian_Integral_Point"], parse(c.echo6)) << c.blocks;
    } else {
      // Asked with isMember because indexing a non-const JsonCpp value by a missing key would
      // create the member.
      EXPECT_FALSE(validJson.isMember("6_Gaussian_Integral_Point")) << c.blocks;
    }
  }
}

TEST(RuntimeParameterBlocks, PostDataFileNamesAPostFormatOrIsRefused) {
  // Names match without regard to case, and a number is taken as the value of the enumeration.
  const std::pair<const char*, io::file_type> accepted[] = {
      {"\"femap\"", io::FEMAP}, {"\"HyperView\"", io::HYPERVIEW}, {"19", static_cast<io::file_type>(19)}};
  for (const auto& c : accepted) {
    LoggedRun run;
    readRuntime(std::string(R"({"10_2_Output_Files": {"POST_DATA_FILE": )") + c.first + "}}");
    EXPECT_EQ(conditions.json_runtime_parameters.POST_DATA_FILE, c.second) << c.first;
    EXPECT_EQ(conditions.POST_DATA_FILE, c.second) << c.first;
  }
  // Taken as absent, these would write ORMEL where the user asked for
  // something else.
  const std::pair<const char*, const char*> refused[] = {
      {"7", "Unsupported POST_DATA_FILE for this block."},
      {"\"unknown\"", "Unknown POST_DATA_FILE value. Use enum number or a known name."},
      {"\"abaqus\"", "Unsupported POST_DATA_FILE for this block."},
      {"2.5", "POST_DATA_FILE must be a string or integer."},
      {"null", "POST_DATA_FILE must be a string or integer."}};
  for (const auto& c : refused) {
    LoggedRun run;
    // Remains if nothing is thrown. It is shorter than the expected ending, so the size check
    // below then fails and prints it.
    std::string what = "(accepted)";
    try {
      // null is refused by the input phase before this reader (its kind);
      // the reader refuses it as well.
      inputtest::holdDocumentUnchecked(std::string(R"({"10_2_Output_Files": {"POST_DATA_FILE": )") + c.first + "}}");
      readJsonRuntimeParameters();
    } catch (const std::invalid_argument& e) {
      what = e.what();
    }
    // Just the end of the message is fixed here; what comes before it is left open.
    const std::string tail = std::string("\nInvalid POST_DATA_FILE. ") + c.second +
                             " Allowed examples: NONE, MORVIK, HYPERVIEW, JSON, GMSH, HDF5, GiD, ORMEL_CSV (some "
                             "formats may be restricted for post).";
    // Has to come before the subtraction below, which would wrap around for a shorter message and
    // make substr throw.
    ASSERT_GE(what.size(), tail.size()) << c.first << ": " << what;
    EXPECT_EQ(what.substr(what.size() - tail.size()), tail) << c.first;
  }
}

TEST(RuntimeParameterBlocks, EmptyListsKeepTheMember) {
  LoggedRun run;
  // Recognisable values set beforehand: an empty list in the document must not replace them, and
  // neither must a block that lacks the key.
  conditions.json_runtime_parameters.NO_STEPS = {5};
  conditions.json_runtime_parameters.DELTA_TIME = {0.5};
  conditions.json_runtime_parameters.OUTPUT_STEP_SET = {{9}};
  readRuntime(R"({"8_Calculation_Step": {"NO_STEPS": [], "DELTA_TIME": []},
                  "9_Output_Step": {}})");
  EXPECT_EQ(conditions.json_runtime_parameters.NO_STEPS, (std::vector<int>{5}));
  EXPECT_EQ(conditions.json_runtime_parameters.DELTA_TIME, (std::vector<double>{0.5}));
  EXPECT_EQ(conditions.json_runtime_parameters.OUTPUT_STEP_SET, (std::vector<std::vector<int>>{{9}}));
}

TEST(RuntimeParameterBlocks, BadExpressionKeepsEarlierValues) {
  LoggedRun run;
  // Held as is: the input phase refuses the expression before this reader.
  inputtest::holdDocumentUnchecked(R"({"5_Convergence_Conditions": {"ICCG_CONV": 1e-9, "DIV_FACTOR": "2*",
                                                              "MAX_ITERATIONS": 7}})");
  // The refusal names the block and key; the entry point prints it.
  const std::string reason =
      "ERROR: 5_Convergence_Conditions/DIV_FACTOR: \"2*\" is neither a number nor an expression that parses "
      "whole (an expression knows numbers, operators and functions; no names such as pi, no units)";
  // The reader has to leave the printing to its caller, so the captured text is expected to be
  // empty.
  testing::internal::CaptureStderr();
  try {
    readJsonRuntimeParameters();
    ADD_FAILURE() << "the expression was read";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.what(), reason);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Values are stored one by one as they are read. ICCG_CONV comes before the bad DIV_FACTOR and
  // is kept, while MAX_ITERATIONS comes after it, so the 7 never arrives and the 1000 stays. A
  // refusal therefore leaves a partly filled structure.
  EXPECT_EQ(conditions.json_runtime_parameters.ICCG_CONV, 1e-9);
  EXPECT_EQ(conditions.json_runtime_parameters.MAX_ITERATIONS, 1000);
  // Although nothing is printed, the reason is written to the check log as a line of its own.
  EXPECT_NE(inputtest::afterReader(run.checkLog()).find(reason + "\n"), std::string::npos);
}

}  // namespace
