/*
 * Feeds short netlists to the parser and checks the model or the error message that comes back.
 * One table drives the rejections, each entry with its own model; the other tests follow accepted
 * text into elements and node ids, and look at what a model holds after a failure. Parsing
 * replaces the model's former content, but stops at the first bad line and keeps what earlier
 * lines added. A file that cannot be opened leaves the model as it was.
 */
#include "thermal_network/NetworkSpiceParser.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using config::NetworkModel;
using thermal_network::NetworkSpiceParser;

namespace {

// The text may span several lines, so that an entry can test the line number in the message or a
// clash with an earlier line.
struct RejectedLine {
  const char* text;
  const char* error;
};

// Every rejection, byte for byte, with the line number of the offending line.
const RejectedLine kRejected[] = {
    {"RTH r1 a b", "line 1: two-terminal element expects 'TYPE name node1 node2 value'."},
    {"TEMP amb 0\nGTH g1 a b 1 2", "line 2: two-terminal element expects 'TYPE name node1 node2 value'."},
    {"R r1 a b 10K", "line 1: invalid element value."},
    {"C c1 a b abc", "line 1: invalid element value."},
    {"VPS v1 a b 1e", "line 1: invalid element value."},
    {"\n\nRTH r1 a b 0", "line 3: RTH value must be positive."},
    {"RTH r1 a b -2", "line 1: RTH value must be positive."},
    {"GTH g1 a b -1", "line 1: GTH value must be non-negative."},
    {"HEAT q1 a", "line 1: HEAT expects 'HEAT name node heat'."},
    {"HEAT q1 a 5W", "line 1: invalid HEAT value."},
    {"TEMP amb", "line 1: TEMP expects 'TEMP node temperature' or 'TEMP name node temperature'."},
    {"TEMP t amb 1 2", "line 1: TEMP expects 'TEMP node temperature' or 'TEMP name node temperature'."},
    {"TEMP amb hot", "line 1: invalid TEMP value."},
    {"# c\n\n\n\n\n\nTEMP amb 20\n\nTEMP amb 21", "line 9: conflicting fixed temperature for node 'amb'."},
    {"FEMH p1 wall amb", "line 1: FEMH expects 'FEMH name surface_group circuit_node h'."},
    {"FEMH p1 wall amb -2", "line 1: FEMH h must be positive."},
    {"FEMH p1 wall amb 0", "line 1: FEMH h must be positive."},
    {"FEMH p1 wall amb x", "line 1: FEMH h must be positive."},
    {"CTH c1 a b 1", "line 1: unknown network element type 'CTH'."},
    {"Rth2 r a b 1", "line 1: unknown network element type 'Rth2'."},
    {"RTH x a b 1\nHEAT x a 2", "line 2: duplicate element name 'x'."},
    {"RTH r1 a b inf", "line 1: element 'r1' value 'inf' is not a finite number."},
    {"TEMP amb 0\nGTH g1 a amb nan", "line 2: element 'g1' value 'nan' is not a finite number."},
    {"R r1 a b -Infinity", "line 1: element 'r1' value '-Infinity' is not a finite number."},
    {"HEAT q1 a NaN", "line 1: element 'q1' value 'NaN' is not a finite number."},
    {"TEMP amb inf", "line 1: element 'TEMP_amb_1' value 'inf' is not a finite number."},
    {"TEMP t amb -inf", "line 1: element 't' value '-inf' is not a finite number."},
    {"FEMH p1 wall amb inf", "line 1: element 'p1' value 'inf' is not a finite number."},
    {"FEMH p1 wall amb nan", "line 1: element 'p1' value 'nan' is not a finite number."},
    {"RTH r1 a b 1e400", "line 1: element 'r1' value '1e400' is not a finite number."},
    // A value is the whole token read as one number: never its leading part
    // nor a hexadecimal number.
    {"RTH r1 a b 0x10", "line 1: invalid element value."},
    {"GTH g1 a b 1.5.2", "line 1: invalid element value."},
    {"HEAT q1 a 0x1p3", "line 1: invalid HEAT value."},
    {"TEMP amb 20C", "line 1: invalid TEMP value."},
    {"FEMH p1 wall amb 0x4", "line 1: FEMH h must be positive."},
};

}  // namespace

TEST(NetworkSpiceParser, RejectsEveryBadLineWithItsExactMessage) {
  for (const RejectedLine& line : kRejected) {
    // A fresh model and error for each entry, so that neither a name nor a message can carry over
    // from the one before.
    config::NetworkModel model;
    std::string error;
    EXPECT_FALSE(NetworkSpiceParser().parseText(line.text, model, error)) << line.text;
    EXPECT_EQ(error, line.error) << line.text;
  }
}

TEST(NetworkSpiceParser, ReadsEveryKindWithNodesInOrderOfFirstUse) {
  config::NetworkModel model;
  std::string error;
  // The lines differ on purpose in keyword case, indentation, trailing tab, CRLF ending and
  // comment style, and the last one ends without a newline.
  const char* text =
      "rth r1 n1 amb 2.0  # lower case keyword, trailing comment\n"
      "// a comment line\n"
      "  GTH g1 n2 n1 0\t\n"
      "HEAT q1 n2 1.5e1\r\n"
      "TEMP amb 20\n"
      "FEMH port wall n1 4\n"
      "R r a b 1\nL l a b 2\nC c a b 3\nCPS i a b 4\nVPS v a b -5\n"
      "TEMP named n2 7";  // no trailing newline
  ASSERT_TRUE(NetworkSpiceParser().parseText(text, model, error)) << error;
  ASSERT_EQ(model.elements.size(), 11u);
  // Ids are positions in this list: n1 is 0, amb 1, n2 2, a 3 and b 4. The surface group "wall" is
  // not a node and takes no id.
  EXPECT_EQ(model.nodes.names, (std::vector<std::string>{"n1", "amb", "n2", "a", "b"}));
  const auto& rth = model.elements[0];
  EXPECT_EQ(rth.type, config::RTH);
  EXPECT_EQ(rth.name, "r1");
  EXPECT_EQ(rth.node1, 0);
  EXPECT_EQ(rth.node2, 1);
  EXPECT_EQ(rth.value, 2.0);
  EXPECT_EQ(model.elements[1].type, config::GTH);
  // Zero is a valid conductance, whereas a zero RTH value is rejected.
  EXPECT_EQ(model.elements[1].value, 0.0);
  EXPECT_EQ(model.elements[2].value, 15.0);
  // Elements with a single node carry -1 as their second.
  EXPECT_EQ(model.elements[2].node2, -1);
  EXPECT_EQ(model.elements[3].name, "TEMP_amb_5");
  EXPECT_EQ(model.elements[3].type, config::TEMP);
  EXPECT_EQ(model.elements[4].type, config::FEMH);
  EXPECT_EQ(model.elements[4].surface, "wall");
  // The FEMH line names n1 as its circuit node, and that goes into node1, here id 0.
  EXPECT_EQ(model.elements[4].node1, 0);
  EXPECT_EQ(model.elements[9].type, config::VPS);
  // Sources may be negative; the sign checks apply to RTH, GTH and FEMH.
  EXPECT_EQ(model.elements[9].value, -5.0);
  EXPECT_EQ(model.elements[10].name, "named");
  EXPECT_EQ(model.elements[10].value, 7.0);
}

// Temperatures are compared as numbers, so 20 and 20.0 do not conflict. Both lines become
// elements, and the line numbers 7 and 9 keep their generated names from colliding.
TEST(NetworkSpiceParser, RepeatedUnnamedTempAcceptedWhenEqual) {
  config::NetworkModel model;
  std::string error;
  ASSERT_TRUE(NetworkSpiceParser().parseText("\n\n\n\n\n\nTEMP amb 20\n\nTEMP amb 20.0\n", model, error));
  ASSERT_EQ(model.elements.size(), 2u);
  EXPECT_EQ(model.elements[0].name, "TEMP_amb_7");
  EXPECT_EQ(model.elements[1].name, "TEMP_amb_9");
}

TEST(NetworkSpiceParser, NodesRegisteredOnlyByLinesPastTheirValueCheck) {
  config::NetworkModel model;
  std::string error;
  // The zero resistance is refused before a and b are registered, so the model stays without
  // nodes.
  EXPECT_FALSE(NetworkSpiceParser().parseText("RTH r1 a b 0", model, error));
  EXPECT_EQ(model.nodes.numNodes(), 0);
  // A duplicate name and a conflicting TEMP have registered their nodes.
  EXPECT_FALSE(NetworkSpiceParser().parseText("RTH r1 a b 1\nRTH r1 c d 1", model, error));
  // The repeated name r1 is found after c and d are registered: four nodes, but only the first
  // element.
  EXPECT_EQ(model.nodes.numNodes(), 4);
  EXPECT_EQ(model.elements.size(), 1u);
  EXPECT_FALSE(NetworkSpiceParser().parseText("TEMP a 1\nTEMP t2 b 2\nTEMP t3 b 3", model, error));
  // The conflict is on b, which the second line had registered, so a and b are all there is. The
  // four nodes of the parse before are gone, as the same model is cleared first.
  EXPECT_EQ(model.nodes.numNodes(), 2);
}

// Lines of white space only (a vertical tab, a form feed, mixed with blanks
// or before a comment) hold no element, and later lines keep their numbers.
TEST(NetworkSpiceParser, LinesOfOnlyWhiteSpaceHoldNothing) {
  for (const char* blank : {"\v", "\f", " \v\t", "\f\r", "\v# note", "\v\f // note"}) {
    config::NetworkModel model;
    std::string error;
    const std::string text = std::string(blank) + "\nTEMP amb 20\n" + blank + "\nRTH r1 a amb 0\n";
    EXPECT_FALSE(NetworkSpiceParser().parseText(text, model, error)) << text;
    EXPECT_EQ(error, "line 4: RTH value must be positive.") << text;
    // The TEMP read before the failing line stays in the model.
    ASSERT_EQ(model.elements.size(), 1u) << text;
    EXPECT_EQ(model.elements[0].name, "TEMP_amb_2");
  }
}

TEST(NetworkSpiceParser, EmptyTextGivesEmptyModelAndClearsTheOldOne) {
  config::NetworkModel model;
  std::string error;
  ASSERT_TRUE(NetworkSpiceParser().parseText("RTH r a b 1", model, error));
  // Empty text is a success, not an error, and must still drop the element and nodes of the first
  // parse.
  ASSERT_TRUE(NetworkSpiceParser().parseText("", model, error));
  EXPECT_TRUE(model.elements.empty());
  EXPECT_EQ(model.nodes.numNodes(), 0);
}

TEST(NetworkSpiceParser, ParseFileReadsTheSameTextAndReportsAMissingFile) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("net.txt", "TEMP amb 0\nRTH r1 n1 amb 2\n");
  config::NetworkModel model;
  std::string error;
  ASSERT_TRUE(NetworkSpiceParser().parseFile("net.txt", model, error));
  EXPECT_EQ(model.elements.size(), 2u);
  // Opening fails before the model is cleared, unlike a bad line, which leaves the model with the
  // new text's partial content.
  EXPECT_FALSE(NetworkSpiceParser().parseFile("missing.txt", model, error));
  EXPECT_EQ(error, "failed to open thermal network file.");
  EXPECT_EQ(model.elements.size(), 2u);  // untouched
}
