// The control input: recognising and holding a JSON document, the early
// analysis type, the boundary scalars and the reader's own conversions.
#include "input/InputReader.h"

#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;
using inputtest::parse;
using testsupport::writeFile;

// The outcome is left in the globals conditions, inputJson and validJson, which the tests inspect
// afterwards. A refusal passes through to the caller.
void readControl(const std::string& name) {
  io::File file(name.c_str(), io::File::TEXT_FILE);
  io::InputReader reader(&file);
  reader.readControlInput();
}

TEST(InputReader, RecognisesJsonByNameAndParse) {
  // A null text means that the file is not created, which covers a name that does not exist.
  struct Case {
    const char* name;
    const char* text;
    bool held;
  };
  // The text decides as much as the name: "input.json5" is held when it contains a document, but
  // not when it contains "a=1". Leading blanks are skipped, while a leading "x" makes the file
  // cards.
  const Case cases[] = {
      {"input.json", R"({"a":1})", true},
      {"INPUT.JSON", R"({"a":1})", true},
      {".json", R"({"a":1})", true},
      {"json", R"({"a":1})", true},  // too short a name, but its text is a document
      {"input.txt", R"( {"a":1})", true},  // a document by its first character
      {"cards.txt", R"(x {"a":1})", false},
      {"input.json5", R"({"a":1})", true},
      {"input.json5", R"(a=1)", false},
      {"missing.json", nullptr, false},
  };
  for (const Case& c : cases) {
    // Every case needs a run of its own, because a document already held keeps the next file from
    // being parsed.
    LoggedRun run;
    if (c.text != nullptr) writeFile(c.name, c.text);
    readControl(c.name);
    EXPECT_EQ(io::InputReader::isInputJson(), c.held) << c.name;
    if (c.held) {
      EXPECT_EQ(inputJson, parse(c.text)) << c.name;
      // The echo must be an empty object; a null value would not compare equal to it.
      EXPECT_EQ(validJson, Json::Value(Json::objectValue)) << c.name;
    } else {
      EXPECT_TRUE(inputJson.isNull()) << c.name;
    }
    // Without a document the record has no sources from JSON, but a set.
    ASSERT_NE(conditions.potential_source_set, nullptr) << c.name;
    EXPECT_EQ(conditions.potential_source_count, 0) << c.name;
  }
}

TEST(InputReader, LogsStartAndEndLines) {
  LoggedRun run;
  writeFile("cards.dat", "nothing here\n");
  readControl("cards.dat");
  // The line of text is no card, so the count is 0. The comparison is exact, blank lines included.
  EXPECT_EQ(run.checkLog(), "* File cards.dat start. *\n\n* File cards.dat end * 0 cards are read.\n\n\n");
}

TEST(InputReader, MembersKeepDocumentOrder) {
  LoggedRun run;
  writeFile("order.json", R"({"b":1,"a":2,"c":{"z":1,"y":2}})");
  readControl("order.json");
  // Holds only because JSON objects keep insertion order; sorted members would give "a", "b", "c".
  EXPECT_EQ(inputJson.getMemberNames(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(inputJson["c"].getMemberNames(), (std::vector<std::string>{"z", "y"}));
}

// A key given twice is refused (one of them would silently win).
TEST(InputReader, KeyGivenTwiceIsRefused) {
  LoggedRun run;
  writeFile("twice.json", R"({"b":1,"a":2,"b":3})");
  // The parser by default would keep the later value, 3, so the refusal depends on how this reader
  // sets up its parsing.
  EXPECT_THROW(readControl("twice.json"), utility::RunRefusal);
}

TEST(InputReader, EarlyAnalysisType) {
  struct Case {
    const char* value;
    int expected;  // from a start value of 1 ("unchanged" cases stay 1)
  };
  // Names match in any case and with additions, as "Thermal_Analysis" shows. 2.0 counts as the
  // whole number 2. Whole numbers that are no known type, such as 7 or 4294967295, become 0, while
  // 1.5, booleans, null and arrays leave the value alone.
  const Case cases[] = {
      {"\"thermal\"", 1}, {"\"Structural_Static\"", 2}, {"\"electrostatic\"", 0},
      {"\"STRUCTURAL\"", 2}, {"\"Thermal_Analysis\"", 1}, {"2", 2},
      {"2.0", 2},         {"7", 0},                     {"4294967295", 0},
      {"1.5", 1},         {"true", 1},                  {"null", 1},
      {"[2]", 1},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    // The start value differs from 0, so falling back to 0 can be told from leaving the value
    // unchanged.
    conditions.ANALYSIS_TYPE = 1;
    writeFile("a.json", std::string(R"({"2_Analysis_Type":{"ANALYSIS_TYPE":)") + c.value + "}}");
    readControl("a.json");
    EXPECT_EQ(conditions.ANALYSIS_TYPE, c.expected) << c.value;
  }
}

TEST(InputReader, BoundaryScalars) {
  struct Case {
    const char* block;
    int far;
    double judge;
  };
  // A key that is absent leaves its default, 0 for the first and 1e-4 for the second. Texts are
  // evaluated: "(1 or 0) + true" is 1 + 1 = 2, and "sqrt(1e-4)" is 0.01. The sqrt case needs the
  // longer raw string delimiter because its text contains a bracket followed by a quote, which
  // would end a plain raw string.
  const Case cases[] = {
      {R"({"FAR_BOUNDARY_CONDITION":"2"})", 2, 1e-4},
      {R"({"FAR_BOUNDARY_CONDITION":"2*2"})", 4, 1e-4},
      {R"({"FAR_BOUNDARY_CONDITION":"(1 or 0) + true"})", 2, 1e-4},
      {R"({"DISTANCE_JUDGE":0.01})", 0, 0.01},
      {R"x({"DISTANCE_JUDGE":"sqrt(1e-4)"})x", 0, 0.01},
      {R"({"DISTANCE_JUDGE":1e-4})", 0, 1e-4},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    writeFile("b.json", std::string(R"({"13_Boundary_Conditions":)") + c.block + "}");
    testing::internal::CaptureStderr();
    readControl("b.json");
    // A value above 2 acts as 2, and says so.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.far > 2 ? "WARNING: 13_Boundary_Conditions/FAR_BOUNDARY_CONDITION is " + std::to_string(c.far) +
                              ", not 0, 1 or 2: 2 is used (2 or more skips the open-face checks as 2 does; below 0 "
                              "is as 0)\n"
                        : "")
        << c.block;
    // The record keeps the 4 as given; the warning only tells how it will act.
    EXPECT_EQ(conditions.FAR_BOUNDARY_CONDITION, c.far) << c.block;
    EXPECT_DOUBLE_EQ(conditions.DISTANCE_JUDGE, c.judge) << c.block;
    // Code that uses the square relies on it being updated together with the distance, also when
    // the default stands.
    EXPECT_DOUBLE_EQ(conditions.distance_judge_squared, c.judge * c.judge) << c.block;
  }
}

// A text that is no whole expression was once read by its leading number
// ("2.5e-3m" as 2.5e-3) or as 0: the run is refused, naming the key.
TEST(InputReader, BoundaryScalarTextsThatDoNotParseWholeAreRefused) {
  // Messages name the block and the key, so a user can find the value in the document.
  const std::string far = "13_Boundary_Conditions/FAR_BOUNDARY_CONDITION";
  const std::string judge = "13_Boundary_Conditions/DISTANCE_JUDGE";
  const std::string notWhole =
      "is neither a number nor an expression that parses whole (an expression knows numbers, operators and "
      "functions; no names such as pi, no units)";
  // Each pair holds the content of the block and the complete message. An expression may parse and
  // still be refused: "99999999999" does not fit an int, and "1/0" is not finite.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"FAR_BOUNDARY_CONDITION":" -3xyz"})", "ERROR: " + far + ": \" -3xyz\" " + notWhole},
      {R"({"FAR_BOUNDARY_CONDITION":"two"})", "ERROR: " + far + ": \"two\" " + notWhole},
      {R"({"FAR_BOUNDARY_CONDITION":"99999999999"})",
       "ERROR: " + far + ": \"99999999999\" has no value in the int range"},
      {R"({"FAR_BOUNDARY_CONDITION":""})", "ERROR: " + far + ": an empty text is no number"},
      {R"({"DISTANCE_JUDGE":"abc"})", "ERROR: " + judge + ": \"abc\" " + notWhole},
      {R"({"DISTANCE_JUDGE":"2.5e-3m"})", "ERROR: " + judge + ": \"2.5e-3m\" " + notWhole},
      {R"({"DISTANCE_JUDGE":"20*pi"})", "ERROR: " + judge + ": \"20*pi\" " + notWhole},
      // A value that is no number, or no integer where one is read, was once
      // read as the default or cut to an integer.
      {R"({"FAR_BOUNDARY_CONDITION":2.9})", "ERROR: " + far + ": 2.9 is not an integer"},
      {R"({"FAR_BOUNDARY_CONDITION":true})", "ERROR: " + far + ": it is a boolean; it must be a number"},
      {R"({"DISTANCE_JUDGE":null})", "ERROR: " + judge + ": it is null; it must be a number"},
      {R"({"DISTANCE_JUDGE":"1/0"})", "ERROR: " + judge + ": \"1/0\" has no finite value"},
      {"[1]", "ERROR: 13_Boundary_Conditions: it is an array; it must be an object"},
  };
  for (const auto& [block, reason] : cases) {
    LoggedRun run;
    writeFile("b.json", std::string(R"({"13_Boundary_Conditions":)") + block + "}");
    try {
      readControl("b.json");
      ADD_FAILURE() << block << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.what(), reason);
      EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR);
    }
    // The same message must also stand in the check log on a line of its own end. It is searched
    // for, because the log holds other lines as well.
    EXPECT_NE(run.checkLog().find(reason + "\n"), std::string::npos) << block;
  }
}

TEST(InputReader, SyntaxErrorsOfADocumentEndTheReading) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"broken.json", R"({"a":1,)",
       "ERROR: broken.json is not valid JSON: Line 1, Column 8: Missing '}' or object member name"},
      {"nan.json", R"({"a":NaN})",
       "ERROR: nan.json is not valid JSON: Line 1, Column 6: Syntax error: value, object or array "
       "expected."},
      {"input.dat", "\n  {\"a\" 1}",
       "ERROR: input.dat is not valid JSON: Line 2, Column 8: Missing ':' after object member name"},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    writeFile(c.name, c.text);
    try {
      readControl(c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.what(), std::string(c.message));
      EXPECT_EQ(refusal.code(), 2);
    }
    // A document that fails to parse must not be left half held for later code to use.
    EXPECT_FALSE(io::InputReader::isInputJson()) << c.name;
    EXPECT_NE(run.checkLog().find(std::string(c.message) + "\n"), std::string::npos) << c.name;
  }
}

TEST(InputReader, SecondRunReadsItsOwnFile) {
  LoggedRun run;
  writeFile("one.json", R"({"2_Analysis_Type":{"ANALYSIS_TYPE":"thermal"}})");
  writeFile("two.json", R"({"2_Analysis_Type":{"ANALYSIS_TYPE":"structural"}})");
  // Reads the first file, whose "thermal" sets the type to 1 and whose document is now held.
  readControl("one.json");
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
  // Within a run the held document stays: a second read parses nothing.
  readControl("two.json");
  // Had "two.json" been parsed, the type would be 2.
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
  // A new run drops it first.
  clearInputJson();
  // The record is reset along with the document, so the 2 below owes nothing to the first file.
  config::resetConditions();
  readControl("two.json");
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 2);
}

TEST(InputReader, SetInputJsonCopiesAndEmptiesEcho) {
  LoggedRun run;
  // A leftover entry, put there to show that setting a new document empties the echo.
  validJson["x"] = 1;
  Json::Value document = parse(R"({"k":1})");
  io::InputReader::setInputJson(document);
  // Changes the caller's value after the call; the reader must still return 1, so it has to hold
  // its own copy.
  document["k"] = 2;
  EXPECT_TRUE(io::InputReader::isInputJson());
  EXPECT_EQ(io::InputReader::getInputJson()["k"].asInt(), 1);
  EXPECT_EQ(validJson, Json::Value(Json::objectValue));
  // The document has no rigid entries, so the list is expected to be empty.
  EXPECT_TRUE(io::InputReader::get_vec_rigids().empty());
}

}  // namespace
