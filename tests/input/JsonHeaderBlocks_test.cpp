// The header and required blocks: what an accepted document stores, and
// every rejection with its exact message on standard error and in the check
// log after the echo of the blocks accepted before it.
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::LoggedRun;
using inputtest::parse;

const char* kMeta = R"("metaData":{"type":"VelostraInput","VelostraVersion":"1.0"})";
const char* kExec =
    R"("1_Execution_Control":{"PRE_PROCESSING":1,"MAKE_SYSTEM_MATRICES":1,"SOLVE_EQUATION":1,"POST_PROCESSING":1})";
const char* kType = R"("2_Analysis_Type":{"STATIC":1})";
const char* kFiles = R"("10_1_Input_Files":{"INPUT_MESH_FILE":"ORMEL","MESH_FILE":"m.orm"})";

std::string doc(const std::string& meta, const std::string& exec, const std::string& type,
                const std::string& files) {
  std::string text = "{";
  for (const std::string* part : {&meta, &exec, &type, &files}) {
    if (part->empty()) continue;
    if (text.size() > 1) text += ",";
    text += *part;
  }
  return text + "}";
}

void readHeader() {
  _read_metaData();
  _readBlock1_Execution_Control();
  _readBlock2_Analysis_Type();
  _readBlock10_1_Input_Files();
}

// Reads the header of text, which must be refused as an input error, and
// returns the refusal's text.
std::string refusedHeader(const std::string& text) {
  LoggedRun run;
  inputtest::holdDocument(text);
  try {
    readHeader();
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR) << text;
    return refusal.what();
  }
  ADD_FAILURE() << text << " was read";
  return "";
}

// Reads the header of text and returns (standard error, exception text);
// the exception must be std::invalid_argument.
std::pair<std::string, std::string> rejected(const std::string& text) {
  inputtest::holdDocument(text);
  testing::internal::CaptureStderr();
  std::string what = "(accepted)";
  try {
    readHeader();
  } catch (const std::invalid_argument& e) {
    what = e.what();
  }
  // The reader leaves standard error to the entry point, which shows the
  // thrown text once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return {what, what};
}

TEST(JsonHeaderBlocks, MinimalDocumentIsAccepted) {
  LoggedRun run;
  inputtest::holdDocument(doc(kMeta, kExec, kType, kFiles));
  readHeader();
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 0);
  EXPECT_EQ(conditions.STATIC, 1);
  EXPECT_EQ(conditions.DOF_PER_NODE, 1);
  EXPECT_EQ(conditions.ELEMENT_ORDER, 1);
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::ORMEL);
  EXPECT_EQ(conditions.UNIT, 0);
  EXPECT_EQ(conditions.MESH_FILE, "m.orm");
  // The echo: the header blocks as accepted, the DOF_PER_NODE copy as null.
  EXPECT_EQ(validJson, parse(std::string("{") + kMeta + "," + kExec +
                             R"(,"2_Analysis_Type":{"STATIC":1,"DOF_PER_NODE":null},)"
                             R"("10_1_Input_Files":{"INPUT_MESH_FILE":"ORMEL","MESH_FILE":"m.orm"}})"));
  EXPECT_TRUE(inputJson["2_Analysis_Type"].isMember("DOF_PER_NODE"));
}

// The check log after a rejection: echo of the accepted blocks, in document
// order, in the styled writer's layout, then the message.
TEST(JsonHeaderBlocks, MissingAnalysisTypeEchoAndMessage) {
  LoggedRun run;
  const std::string text = doc(kMeta, kExec, "", kFiles);
  const auto out = rejected(text);
  const std::string message =
      "ERROR: No '2_Analysis_Type' key found in JSON.\n"
      "the document's members: \"metaData\", \"1_Execution_Control\", \"10_1_Input_Files\"\n";
  EXPECT_EQ(out.first, message);
  EXPECT_EQ(out.second, message);
  const std::string echo =
      "{\n"
      "   \"metaData\" : {\n"
      "      \"type\" : \"VelostraInput\",\n"
      "      \"VelostraVersion\" : \"1.0\"\n"
      "   },\n"
      "   \"1_Execution_Control\" : {\n"
      "      \"PRE_PROCESSING\" : 1,\n"
      "      \"MAKE_SYSTEM_MATRICES\" : 1,\n"
      "      \"SOLVE_EQUATION\" : 1,\n"
      "      \"POST_PROCESSING\" : 1\n"
      "   }\n"
      "}\n";
  EXPECT_EQ(inputtest::afterReader(run.checkLog()), echo + message);
}

TEST(JsonHeaderBlocks, FirstErrorHasEmptyEcho) {
  LoggedRun run;
  const std::string text = R"({"other":1})";
  const auto out = rejected(text);
  const std::string message =
      "ERROR: No 'metaData' object found. Velostra input files must define metaData.type and "
      "metaData.VelostraVersion.\nthe document's members: \"other\"\n";
  EXPECT_EQ(out.first, message);
  EXPECT_EQ(inputtest::afterReader(run.checkLog()), "{}\n" + message);
}

// A block the document lacks is refused with the names of what the
// document holds instead (the document itself is not shown: it may be
// large), or with what the document or the block is when not an object.
TEST(JsonHeaderBlocks, MissingBlockMessagesNameTheDocumentsMembers) {
  const std::string metaText =
      "No 'metaData' object found. Velostra input files must define metaData.type and "
      "metaData.VelostraVersion.\n";
  std::string many = "{";
  for (int i = 0; i < 32; ++i) many += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  many += "}";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {doc("", kExec, kType, kFiles),
       metaText + "the document's members: \"1_Execution_Control\", \"2_Analysis_Type\", \"10_1_Input_Files\""},
      {"[1, 2]", metaText + "the document is an array, not an object"},
      {"{}", metaText + "the document has no members"},
      {many, metaText + "the document's members: \"k0\", \"k1\", \"k2\", \"k3\", \"k4\", \"k5\", \"k6\", \"k7\", "
                        "\"k8\", \"k9\", \"k10\", \"k11\", \"k12\", \"k13\", \"k14\", \"k15\", \"k16\", \"k17\", \"k18\", "
                        "\"k19\", \"k20\", \"k21\", \"k22\", \"k23\", \"k24\", \"k25\", \"k26\", \"k27\", \"k28\", \"k29\", "
                        "... (32 in all)"},
      {doc(kMeta, "", kType, kFiles),
       "No '1_Execution_Control' key found in JSON.\n"
       "the document's members: \"metaData\", \"2_Analysis_Type\", \"10_1_Input_Files\""},
  };
  for (const auto& c : cases) {
    LoggedRun run;
    const auto out = rejected(c.text);
    const std::string message = "ERROR: " + c.message + "\n";
    EXPECT_EQ(out.first, message) << c.text;
    EXPECT_EQ(out.second, message) << c.text;
    const std::string log = inputtest::afterReader(run.checkLog());
    ASSERT_GE(log.size(), message.size()) << c.text;
    EXPECT_EQ(log.substr(log.size() - message.size()), message) << c.text;
  }
}

// Rejections whose message names a key ("check key").
TEST(JsonHeaderBlocks, KeyMessages) {
  struct Case {
    std::string text;
    std::string message;
    bool echoed;  // the switch messages come without echo
  };
  const std::string m = kMeta;
  const auto exec = [](const std::string& body) { return "\"1_Execution_Control\":{" + body + "}"; };
  const std::string sw = R"("PRE_PROCESSING":1,"MAKE_SYSTEM_MATRICES":1,"SOLVE_EQUATION":1)";
  const Case cases[] = {
      {doc(m, exec(sw), kType, kFiles), "No POST_PROCESSING key found.", false},
      {doc(m, exec(R"("PRE_PROCESSING":"1")"), kType, kFiles),
       "ERROR: PRE_PROCESSING key is wrong. 1_Execution_Control/PRE_PROCESSING is a string; it must be the integer 0 or 1.",
       false},
      {doc(m, exec(R"("PRE_PROCESSING":1.5)"), kType, kFiles),
       "ERROR: PRE_PROCESSING key is wrong. 1_Execution_Control/PRE_PROCESSING is the fraction 1.5; it must be the integer 0 "
       "or 1.",
       false},
      {doc(m, exec(R"("PRE_PROCESSING":null)"), kType, kFiles),
       "ERROR: PRE_PROCESSING key is wrong. 1_Execution_Control/PRE_PROCESSING is null; it must be the integer 0 or 1.", false},
      {doc(m, exec(R"("PRE_PROCESSING":2)"), kType, kFiles),
       "ERROR: in input json file.\n check key PRE_PROCESSING", true},
      {doc(m, exec(sw + R"(,"POST_PROCESSING":-1)"), kType, kFiles),
       "ERROR: in input json file.\n check key POST_PROCESSING", true},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    const auto out = rejected(c.text);
    EXPECT_EQ(out.first, c.message) << c.text;
    EXPECT_EQ(out.second, c.message) << c.text;
    const std::string log = inputtest::afterReader(run.checkLog());
    ASSERT_GE(log.size(), c.message.size());
    EXPECT_EQ(log.substr(log.size() - c.message.size()), c.message);
    // Echo before the message: present exactly for the reporter's messages.
    EXPECT_EQ(log.size() > c.message.size(), c.echoed) << c.text;
  }
}

// An integer of the required blocks given as anything but a JSON integer was
// once read as absent (a string, null) or cut (a fraction): it is refused,
// naming its path and what was found.
TEST(JsonHeaderBlocks, NonIntegersAreRefusedNamingTheKey) {
  const std::string m = kMeta;
  const auto type = [](const std::string& body) { return "\"2_Analysis_Type\":{" + body + "}"; };
  const auto files = [](const std::string& body) { return "\"10_1_Input_Files\":{" + body + "}"; };
  const std::pair<std::string, std::string> cases[] = {
      {doc(m, kExec, type(R"("STATIC":"1")"), kFiles),
       "ERROR: 2_Analysis_Type/STATIC: it is a string; it must be an integer"},
      {doc(m, kExec, type(R"("STATIC":1,"NODE_ORDER":null)"), kFiles),
       "ERROR: 2_Analysis_Type/NODE_ORDER: it is null; it must be an integer"},
      {doc(m, kExec, type(R"("STATIC":1,"AC":true)"), kFiles),
       "ERROR: 2_Analysis_Type/AC: it is a boolean; it must be an integer"},
      {doc(m, kExec, type(R"("STATIC":1,"DOF_PER_NODE":[3])"), kFiles),
       "ERROR: 2_Analysis_Type/DOF_PER_NODE: it is an array; it must be an integer"},
      {doc(m, kExec, type(R"("STATIC":1,"NODE_ORDER":1.5)"), kFiles),
       "ERROR: 2_Analysis_Type/NODE_ORDER: 1.5 is not an integer"},
      {doc(m, kExec, type(R"("STATIC":4294967297)"), kFiles),
       "ERROR: 2_Analysis_Type/STATIC: 4294967297 is outside the int range -2147483648..2147483647"},
      {doc(m, kExec, kType, files(R"("UNIT":"1","MESH_FILE":"a")")),
       "ERROR: 10_1_Input_Files/UNIT: it is a string; it must be an integer"},
  };
  for (const auto& [text, reason] : cases) EXPECT_EQ(refusedHeader(text), reason);
}

// A value outside the few a header key takes was once refused with "check
// key" or the value alone: the refusal names the key path, the value and
// the values the key takes.
TEST(JsonHeaderBlocks, ValuesOutsideAKeysSetAreRefusedNamingTheValuesItTakes) {
  const std::string m = kMeta;
  const auto type = [](const std::string& body) { return "\"2_Analysis_Type\":{" + body + "}"; };
  const std::string words =
      "0, 1, 2, \"ELECTROSTATIC\", \"THERMAL\", \"THERMAL_ANALYSIS\", \"STRUCTURAL\" or \"STRUCTURAL_STATIC\"";
  const std::pair<std::string, std::string> cases[] = {
      {doc(m, kExec, type(R"("AC":3)"), kFiles), "AC: 3 is not one of its values; it takes 0, 1 or 2"},
      {doc(m, kExec, type(R"("WAVE":2)"), kFiles), "WAVE: 2 is not one of its values; it takes 0 or 1"},
      {doc(m, kExec, type(R"("STATIC":-1)"), kFiles), "STATIC: -1 is not one of its values; it takes 0 or 1"},
      {doc(m, kExec, type(R"("STATIC":1,"DOF_PER_NODE":1)"), kFiles),
       "DOF_PER_NODE: 1 is not one of its values; it takes 0 or 3"},
      {doc(m, kExec, type(R"("STATIC":1,"DOF_PER_NODE":-2)"), kFiles),
       "DOF_PER_NODE: -2 is not one of its values; it takes 0 or 3"},
      {doc(m, kExec, type(R"("STATIC":1,"NODE_ORDER":3)"), kFiles),
       "NODE_ORDER: 3 is not one of its values; it takes 0, 1 or 2"},
      {doc(m, kExec, type(R"("STATIC":1,"NODE_ORDER":-1)"), kFiles),
       "NODE_ORDER: -1 is not one of its values; it takes 0, 1 or 2"},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":99)"), kFiles),
       "ANALYSIS_TYPE: 99 is not one of its values; it takes " + words},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":-1)"), kFiles),
       "ANALYSIS_TYPE: -1 is not one of its values; it takes " + words},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":1.5)"), kFiles),
       "ANALYSIS_TYPE: 1.5 is not one of its values; it takes " + words},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":true)"), kFiles),
       "ANALYSIS_TYPE: true is not one of its values; it takes " + words},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":"THERMAL ")"), kFiles),
       "ANALYSIS_TYPE: \"THERMAL \" is not one of its values; it takes " + words},
      {doc(m, kExec, type(R"("STATIC":1,"ANALYSIS_TYPE":[1])"), kFiles),
       "ANALYSIS_TYPE: it is an array; it takes " + words},
  };
  for (const auto& [text, reason] : cases) EXPECT_EQ(refusedHeader(text), "ERROR: 2_Analysis_Type/" + reason);
  EXPECT_EQ(refusedHeader(doc(m, kExec, kType, R"("10_1_Input_Files":{"UNIT":3})")),
            "ERROR: 10_1_Input_Files/UNIT: 3 is not one of its values; it takes 0, 1 or 2");
}

// Rejections that show the offending value before the reason.
TEST(JsonHeaderBlocks, ValueMessages) {
  struct Case {
    std::string text;
    std::string textPart;
    std::string shown;  // JSON text of the value shown
  };
  const std::string m = kMeta;
  const auto meta = [](const std::string& body) { return "\"metaData\":{" + body + "}"; };
  const auto files = [](const std::string& body) { return "\"10_1_Input_Files\":{" + body + "}"; };
  const std::string allowedMesh =
      " The mesh formats read are ORMEL, FEMAP and NASTRAN (NONE reads FEMAP).";
  const std::string allowedPost =
      " Allowed examples: NONE, MORVIK, HYPERVIEW, JSON, GMSH, HDF5, GiD, ORMEL_CSV (some formats "
      "may be restricted for post).";
  const Case cases[] = {
      {doc(meta(R"("VelostraVersion":"1")"), kExec, kType, kFiles),
       "No 'type' key found in 'metaData'.\n", R"({"VelostraVersion":"1"})"},
      {doc(meta(R"("type":"velostraInput","VelostraVersion":"1")"), kExec, kType, kFiles),
       "Invalid 'type' value in 'metaData'. Expected 'VelostraInput'.\n",
       R"({"type":"velostraInput","VelostraVersion":"1"})"},
      {doc(meta(R"("type":"VelostraInput")"), kExec, kType, kFiles),
       "No 'VelostraVersion' key found in 'metaData'.\n", R"({"type":"VelostraInput"})"},
      {doc(m, kExec, kType, files(R"("INPUT_MESH_FILE":21)")),
       "Invalid INPUT_MESH_FILE. Unsupported INPUT_MESH_FILE for this block." + allowedMesh,
       R"({"INPUT_MESH_FILE":21})"},
      {doc(m, kExec, kType, files(R"("INPUT_MESH_FILE":"-1")")),
       "Invalid INPUT_MESH_FILE. Unknown INPUT_MESH_FILE value. Use enum number or a known name." + allowedMesh,
       R"({"INPUT_MESH_FILE":"-1"})"},
      {doc(m, kExec, kType, files(R"("INPUT_MESH_FILE":2.5)")),
       "Invalid INPUT_MESH_FILE. INPUT_MESH_FILE must be a string or integer." + allowedMesh,
       R"({"INPUT_MESH_FILE":2.5})"},
      {doc(m, kExec, kType, files(R"("INPUT_MESH_FILE":"ORMEL","POST_DATA_FILE":7)")),
       "Invalid POST_DATA_FILE. Unsupported POST_DATA_FILE for this block." + allowedPost,
       R"({"INPUT_MESH_FILE":"ORMEL","POST_DATA_FILE":7})"},
      // The mesh object, which holds the format found.
      {doc(m, kExec, kType, R"("mesh":{"format":"femap","file":"a.neu"})"),
       "Unsupported mesh.format. Use nastran_bdf for BDF import.", R"({"format":"femap","file":"a.neu"})"},
      {doc(m, kExec, kType, R"("mesh":{"file":"a.bdf"})"),
       "Unsupported mesh.format. Use nastran_bdf for BDF import.", R"({"file":"a.bdf"})"},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    const auto out = rejected(c.text);
    // The value shown, in the library's own styled layout (wrapped in an
    // array so that scalars parse too).
    const std::string shown = parse("[" + c.shown + "]")[0u].toStyledString();
    std::string reason = c.textPart;
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    // Written to "check" as a line; thrown without the line end, which the
    // entry points add when they show it.
    const std::string message = "ERROR: in this value:\n " + shown + reason + "\n";
    EXPECT_EQ(out.second, message.substr(0, message.size() - 1)) << c.text;
    const std::string log = inputtest::afterReader(run.checkLog());
    ASSERT_GE(log.size(), message.size()) << c.text;
    EXPECT_EQ(log.substr(log.size() - message.size()), message) << c.text;
  }
}

// A block of another JSON type once ended with the library's own text,
// naming no block: it is refused before any block is read, naming it.
TEST(JsonHeaderBlocks, BlockOfWrongTypeIsRefusedNamingIt) {
  const std::pair<std::string, std::string> cases[] = {
      {doc(kMeta, R"("1_Execution_Control":[1])", kType, kFiles),
       "ERROR: 1_Execution_Control: it is an array; it must be an object"},
      {doc(R"("metaData":"1.0")", kExec, kType, kFiles), "ERROR: metaData: it is a string; it must be an object"},
  };
  for (const auto& [text, reason] : cases) {
    LoggedRun run;
    try {
      inputtest::holdDocument(text);
      ADD_FAILURE() << text;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), reason);
    }
  }
}

TEST(JsonHeaderBlocks, HugeDigitsFileTypeIsOutOfRange) {
  LoggedRun run;
  inputtest::holdDocument(doc(kMeta, kExec, kType, R"("10_1_Input_Files":{"INPUT_MESH_FILE":"99999999999"})"));
  _read_metaData();
  _readBlock1_Execution_Control();
  _readBlock2_Analysis_Type();
  // Refused as an unsupported type, not with an exception that ends the run
  // with the bare word "stoi".
  try {
    _readBlock10_1_Input_Files();
    ADD_FAILURE() << "the type was read";
  } catch (const std::invalid_argument& refusal) {
    EXPECT_NE(std::string(refusal.what()).find("Invalid INPUT_MESH_FILE. Unsupported INPUT_MESH_FILE for this block."),
              std::string::npos)
        << refusal.what();
  }
}

// Accepted variants and what they store.
TEST(JsonHeaderBlocks, AcceptedVariants) {
  struct Case {
    std::string type;   // body of "2_Analysis_Type"
    std::string files;  // member text after the required blocks
    int analysis, dof, order, meshType, unit, pre;
    std::string meshFile;
  };
  const Case cases[] = {
      {R"("STATIC":1,"ANALYSIS_TYPE":"Thermal_Analysis")", kFiles, 1, 1, 1, 2, 0, 1, "m.orm"},
      {R"("STATIC":1,"DOF_PER_NODE":0,"ANALYSIS_TYPE":"structural")", kFiles, 2, 3, 1, 2, 0, 1, "m.orm"},
      {R"("STATIC":1,"DOF_PER_NODE":3,"ANALYSIS_TYPE":0)", kFiles, 0, 3, 1, 2, 0, 1, "m.orm"},
      {R"("AC":2,"NODE_ORDER":2,"ANALYSIS_TYPE":"ELECTROSTATIC")", kFiles, 0, 1, 2, 2, 0, 1, "m.orm"},
      {R"("WAVE":1,"NODE_ORDER":0,"ANALYSIS_TYPE":2.0)", kFiles, 2, 3, 1, 2, 0, 1, "m.orm"},
      {R"("STATIC":1)", R"("10_1_Input_Files":{"INPUT_MESH_FILE":"femap","UNIT":2,"INPUT_MESH_NAME":"n.neu"})",
       0, 1, 1, 5, 2, 1, "n.neu"},
      {R"("STATIC":1)", R"("10_1_Input_Files":{"UNIT":1})", 0, 1, 1, 0, 1, 1, ""},
      {R"("STATIC":1)", R"("10_1_Input_Files":{"INPUT_MESH_FILE":"ORMEL","POST_DATA_FILE":"NONE","INPUT_MESH_PATH":"p"})",
       0, 1, 1, 2, 0, 1, "p"},
      {R"("STATIC":1)", R"("mesh":{"format":"NASTRAN_BDF","file":"deck.bdf"})", 0, 1, 1, 3, 0, 1, "deck.bdf"},
      {R"("STATIC":1)", R"("mesh":{"FORMAT":"bdf","FILE":"D.bdf"})", 0, 1, 1, 3, 0, 1, "D.bdf"},
      {R"("STATIC":1)", R"("other":{})", 0, 1, 1, 0, 0, 1, ""},
  };
  for (const Case& c : cases) {
    LoggedRun run;
    const std::string text = doc(kMeta, R"("1_Execution_Control":{"PRE_PROCESSING":1.0,"MAKE_SYSTEM_MATRICES":0,"SOLVE_EQUATION":1,"POST_PROCESSING":1})",
                                 "\"2_Analysis_Type\":{" + c.type + "}", c.files);
    inputtest::holdDocument(text);
    readHeader();
    EXPECT_EQ(conditions.ANALYSIS_TYPE, c.analysis) << text;
    EXPECT_EQ(conditions.DOF_PER_NODE, c.dof) << text;
    EXPECT_EQ(conditions.ELEMENT_ORDER, c.order) << text;
    EXPECT_EQ(int(conditions.INPUT_MESH_FILE), c.meshType) << text;
    EXPECT_EQ(conditions.UNIT, c.unit) << text;
    EXPECT_EQ(conditions.PRE_PROCESSING, c.pre) << text;
    EXPECT_EQ(conditions.MAKE_SYSTEM_MATRICES, 0) << text;
    EXPECT_EQ(conditions.MESH_FILE, c.meshFile) << text;
  }
}

TEST(JsonHeaderBlocks, NoInputFilesNotice) {
  LoggedRun run;
  inputtest::holdDocument(doc(kMeta, kExec, kType, ""));
  readHeader();
  EXPECT_EQ(inputtest::afterReader(run.checkLog()),
            "MESSAGE: No '10_1_Input_Files' key found in JSON. Use default parameters instead.\n");
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::NONE);
  EXPECT_EQ(conditions.MESH_FILE, "");
}

TEST(JsonHeaderBlocks, AnalysisTypeAbsentKeepsEarlyValue) {
  LoggedRun run;
  inputtest::holdDocument(doc(kMeta, kExec, kType, kFiles));
  conditions.ANALYSIS_TYPE = 1;
  readHeader();
  EXPECT_EQ(conditions.ANALYSIS_TYPE, 1);
}

}  // namespace
