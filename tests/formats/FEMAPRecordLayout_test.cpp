// FEMAP node and element records are read by their layout, line by line and
// field by field: a small box with each field of a node record and of every
// line of its element record blanked, and with a field inserted at each
// place of each line, is refused naming the line and the field; no field is
// ever read from another field's place.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/io/RunRefusal.h"
#include "formats/FEMAPMeshReader.h"
#include "tests/TestSupport.h"

namespace {

// The refusal of the load, or "" when the file reads (then `read` is set).
std::string refusalOf(const std::string& text, bool* read = nullptr) {
  fem::ElementType::initializeElementType();
  testsupport::writeFile("box.neu", text);
  // The reader's output is captured and dropped. Google Test allows one capture per stream at a
  // time, so both are ended after the catch, on the path with a refusal and the one without,
  // before the next call starts new ones.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::string refusal;
  // An empty refusal alone does not prove success, because loadMesh can also return null without
  // throwing; this flag tells the two apart.
  bool loaded = false;
  try {
    io::File file("box.neu", io::File::TEXT_FILE);
    io::FEMAPMeshReader reader(&file);
    loaded = reader.loadMesh() != nullptr;
  } catch (const utility::RunRefusal& refused) {
    EXPECT_EQ(refused.code(), 3);
    refusal = refused.what();
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  if (read != nullptr) *read = loaded;
  return refusal;
}

// A unit cube as one 8-node brick, version 4.41 as FEMAP lays it out; line
// k of the file is element k - 1.
std::vector<std::string> boxLines(const std::string& version = "4.41,") {
  std::vector<std::string> lines = {"   -1", "   100", "<NULL>", version, "   -1", "   -1", "   403"};
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int n = 0; n < 8; ++n) {
    std::ostringstream line;
    // Coordinates are whole numbers followed by a point. Node 3 gives
    // "3,0,0,1,46,0,0,0,0,0,0,1.,1.,0.,0,", which a case further down matches literally.
    line << n + 1 << ",0,0,1,46,0,0,0,0,0,0," << xyz[n][0] << "." << "," << xyz[n][1] << ".," << xyz[n][2]
         << ".,0,";
    lines.push_back(line.str());
  }
  lines.insert(lines.end(), {"   -1", "   -1", "   404", "1,124,1,25,8,1,0,0,", "1,2,3,4,5,6,7,8,0,0,",
                             "0,0,0,0,0,0,0,0,0,0,", "0.,0.,0.,", "0.,0.,0.,", "0.,0.,0.,",
                             "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,", "   -1"});
  return lines;
}

// Every line gets a newline, so an empty string in the list becomes an empty line in the file.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The comma after the last field ends that field and adds no empty one: "1,,2," gives three
// fields, the second empty. That makes lineOf the exact inverse for lines ending in a comma, as
// all record lines of the box do.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

std::string lineOf(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += field + ",";
  return line;
}

const int kNodeLine = 10;     // node 3
const int kElementLine = 19;  // the brick's header

// Entry k names field k + 1 of a node record. The words must match those the reader uses, since
// they are pasted into the expected refusals.
const std::vector<std::string> kNodeFields = {
    "node id", "definition system", "output system", "layer", "colour", "1st permanent constraint",
    "2nd permanent constraint", "3rd permanent constraint", "4th permanent constraint", "5th permanent constraint",
    "6th permanent constraint", "x coordinate", "y coordinate", "z coordinate", "node type"};

// What the reader calls one line of an element record, and the name of each field on it in order.
struct ElementLine {
  std::string role;
  std::vector<std::string> names;
};

// Both ends are included, so 11 to 20 gives ten names. The number belongs to the name and not to
// the place on the line: "node slot 11" is field 1 of its line.
std::vector<std::string> numbered(const std::string& name, int from, int to) {
  std::vector<std::string> names;
  for (int k = from; k <= to; ++k) names.push_back(name + " " + std::to_string(k));
  return names;
}

const std::vector<ElementLine> kElementLines = {
    {"the header",
     {"element id", "colour", "property id", "element type", "topology", "layer", "orientation id",
      "material orientation flag"}},
    {"node slots 1 to 10", numbered("node slot", 1, 10)},
    {"node slots 11 to 20", numbered("node slot", 11, 20)},
    {"the orientation", numbered("orientation component", 1, 3)},
    {"the offset at end A", numbered("end A offset component", 1, 3)},
    {"the offset at end B", numbered("end B offset component", 1, 3)},
    {"the release flags", numbered("release flag", 1, 16)},
};

// The opening words shared by all refusals that point to a line. The file name is the one
// refusalOf writes.
std::string at(int line, const char* block) {
  return "ERROR: the FEMAP mesh file \"box.neu\", line " + std::to_string(line) + ", block " + block + ": ";
}

// The starting point for the tests below: they alter this box, so their refusals mean something
// only if it loads unaltered.
TEST(FEMAPRecordLayout, TheBoxReads) {
  testsupport::ScratchDir scratch;
  bool read = false;
  EXPECT_EQ(refusalOf(joined(boxLines()), &read), "");
  EXPECT_TRUE(read);
}

// Collects all altered lines with their expected refusals first, then loads the box once for each,
// with just that one line replaced.
TEST(FEMAPRecordLayout, EveryFieldBlankedOrOneInsertedIsRefusedNamingLineAndField) {
  testsupport::ScratchDir scratch;
  struct Case {
    int line;  // 1-based
    std::string text, refusal;
  };
  std::vector<Case> cases;
  const std::vector<std::string> box = boxLines();
  // The node record: each field blanked, a field inserted at each place.
  const std::vector<std::string> node = fieldsOf(box[kNodeLine - 1]);
  ASSERT_EQ(node.size(), kNodeFields.size());
  // With the id itself blank there is no node to name, so the first case has its own wording. For
  // k = 4 the refusal reads "node 3: its colour, field 5, is blank".
  for (std::size_t k = 0; k < node.size(); ++k) {
    std::vector<std::string> fields = node;
    fields[k] = "";
    cases.push_back({kNodeLine, lineOf(fields),
                     at(kNodeLine, "403") +
                         (k == 0 ? std::string("the node id is blank")
                                 : "node 3: its " + kNodeFields[k] + ", field " + std::to_string(k + 1) +
                                       ", is blank; a node record gives each of its fields a value")});
  }
  // k runs one past the last field, so the final case appends. The refusal quotes whatever lands
  // in field 16: the old node type 0 when the 7 goes in earlier, the 7 itself when it is appended.
  // At k = 0 the 7 becomes the id, so the message speaks of node 7.
  for (std::size_t k = 0; k <= node.size(); ++k) {
    std::vector<std::string> fields = node;
    fields.insert(fields.begin() + k, "7");
    cases.push_back({kNodeLine, lineOf(fields),
                     at(kNodeLine, "403") + "node " + fields[0] + ": field 16 \"" + fields[15] +
                         "\" follows the record's last field, its node type; a node record of version 4.41 holds 14 "
                         "or 15 fields"});
  }
  // Each line of the element record likewise.
  for (std::size_t l = 0; l < kElementLines.size(); ++l) {
    const int line = kElementLine + static_cast<int>(l);
    const ElementLine& lay = kElementLines[l];
    const std::vector<std::string> record = fieldsOf(box[line - 1]);
    ASSERT_EQ(record.size(), lay.names.size()) << line;
    const std::string where = "line " + std::to_string(l + 1) + " of its record (" + lay.role + ")";
    // A blank is refused even in a slot the brick does not use; an empty slot has to be written as
    // 0.
    for (std::size_t k = 0; k < record.size(); ++k) {
      std::vector<std::string> fields = record;
      fields[k] = "";
      cases.push_back({line, lineOf(fields),
                       at(line, "404") +
                           (l == 0 && k == 0
                                ? std::string("the element id is blank")
                                : "element 1: its " + lay.names[k] + ", field " + std::to_string(k + 1) + " of " +
                                      where +
                                      ", is blank; a record of version 4.41 gives each of its fields a value, 0 for "
                                      "an empty node slot")});
    }
    // An inserted field also shifts the values behind it, yet the expected refusal is always the
    // one about the field count, so the count has to be checked before the values. Only the header
    // carries the element id, so only an insertion at its front changes the id in the message to
    // 7.
    for (std::size_t k = 0; k <= record.size(); ++k) {
      std::vector<std::string> fields = record;
      fields.insert(fields.begin() + k, "7");
      const std::size_t n = record.size();
      cases.push_back({line, lineOf(fields),
                       at(line, "404") + "element " + (l == 0 ? fields[0] : std::string("1")) + ": field " +
                           std::to_string(n + 1) + " \"" + fields[n] + "\" stands past the last field of " + where +
                           ", its " + lay.names.back() + "; a record of version 4.41 holds " + std::to_string(n) +
                           " fields on that line"});
    }
  }
  // A line of n fields gives n blanked cases and n + 1 insertions. The node line gives 31 and the
  // seven element lines, 53 fields in all, give 113, so 144 cases; a loop that silently covered
  // less would stop here.
  ASSERT_EQ(cases.size(), 2 * 15 + 1 + 2 * (8 + 10 + 10 + 3 + 3 + 3 + 16) + 7);
  for (const Case& c : cases) {
    std::vector<std::string> lines = box;
    lines[c.line - 1] = c.text;
    EXPECT_EQ(refusalOf(joined(lines)), c.refusal) << c.text;
  }
}

// The record's layout follows the stated version; a record of another
// version, a version line with more than the version, a value in a slot
// the element's type has no node in, and a record cut by the block's end
// are refused naming the line.
TEST(FEMAPRecordLayout, RecordsOfAnotherLayoutAreRefused) {
  testsupport::ScratchDir scratch;
  struct Case {
    std::string label;
    int line;  // 0: the version line
    std::string from, to, refusal;
  };
  // The box header has 8 fields. The later versions tried here want 9, 12 or 13, so all of them
  // run out at the ninth field, the geometry id.
  const std::string header = "element 1: line 1 of its record (the header) ends before its geometry id; a record of version ";
  const std::vector<Case> cases = {
      {"version 11.1", 4, "4.41,", "11.1,", at(19, "404") + header + "11.1 holds 13 fields on that line"},
      {"version 8.3", 4, "4.41,", "8.3,", at(19, "404") + header + "8.3 holds 13 fields on that line"},
      {"version 6", 4, "4.41,", "6.0,", at(19, "404") + header + "6 holds 12 fields on that line"},
      {"version 5", 4, "4.41,", "5.1,", at(19, "404") + header + "5.1 holds 9 fields on that line"},
      {"blank version", 4, "4.41,", ",", at(4, "100") + "the version is blank"},
      {"empty version line", 4, "4.41,", "", at(4, "100") + "the version is blank"},
      {"text after the version", 4, "4.41,", "4.41,x,",
       at(4, "100") + "field 2 \"x\" follows the version, the only field of its line"},
      {"version not a number", 4, "4.41,", "4.41x,", at(4, "100") + "the version \"4.41x\" is not a number"},
      {"a tetrahedron with eight slots", 19, "1,124,1,25,8,1,0,0,", "1,124,1,25,6,1,0,0,",
       at(20, "404") + "element 1: its node slot 4 holds node 4, where an element of topology 6 (TETRA_N4E6) has no "
                       "node; that slot is 0"},
      {"a brick with an empty corner", 20, "1,2,3,4,5,6,7,8,0,0,", "1,2,3,4,5,6,7,0,0,0,",
       at(20, "404") + "element 1: its node slot 8 is 0 (empty), where an element of topology 8 (HEXA_N8E12) has "
                       "a node"},
      {"a node in a slot past the brick's", 21, "0,0,0,0,0,0,0,0,0,0,", "0,0,0,0,0,0,0,0,0,3,",
       at(21, "404") + "element 1: its node slot 20 holds node 3, where an element of topology 8 (HEXA_N8E12) has "
                       "no node; that slot is 0"},
      {"text in the orientation", 22, "0.,0.,0.,", "0.,x,0.,",
       at(22, "404") + "element 1: the orientation component 2 \"x\" is not a number"},
      {"text in a release flag", 25, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.5,",
       at(25, "404") + "element 1: the release flag 16 \"0.5\" is not an integer"},
      {"a tab for a comma on a slot line", 20, "1,2,3,4,5,6,7,8,0,0,", "1,2,3,4\t5,6,7,8,0,0,",
       at(20, "404") + "the node id \"4\t5\" is not an integer"},
      {"a node record split over two lines", 10, "3,0,0,1,46,0,0,0,0,0,0,1.,1.,0.,0,",
       "3,0,0,1,46,0,0,0,0,0,0,1.,1.,\r0.,0,",
       at(10, "403") + "node 3: the record ends before its z coordinate; a node record stands on one line"},
      {"the record's last line missing", 25, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,", "",
       at(25, "404") + "element 1: the block's closing -1 line stands where line 7 of its record (the release "
                       "flags) belongs; a record of version 4.41 has 7 lines"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = boxLines();
    // If the layout of the box changes, this stops the test before it edits the wrong line.
    ASSERT_EQ(lines[c.line - 1], c.from) << c.label;
    lines[c.line - 1] = c.to;
    if (c.to.empty() && c.line != 4) lines.erase(lines.begin() + c.line - 1);
    EXPECT_EQ(refusalOf(joined(lines)), c.refusal) << c.label;
  }
}

// Records of the layouts the versions give read: a version 4.1 record has
// its three lines only, a version 8 record 13 fields on its header line.
TEST(FEMAPRecordLayout, EachVersionReadsItsOwnLayout) {
  testsupport::ScratchDir scratch;
  std::vector<std::string> old = boxLines("4.1,");
  // Drops indexes 21 to 24, which are the orientation, both offsets and the release flags. The
  // header and the two slot lines remain.
  old.erase(old.begin() + kElementLine + 2, old.begin() + kElementLine + 6);
  std::vector<std::string> late = boxLines("8.3,");
  // The eight fields of the box header plus five zeros make 13. The other six lines of the record
  // stay as they are for version 4.41.
  late[kElementLine - 1] = "1,124,1,25,8,1,0,0,0,0,0,0,0,";
  for (const auto& lines : {old, late}) {
    bool read = false;
    // Both checks are needed: no refusal was thrown, and a mesh really came back.
    EXPECT_EQ(refusalOf(joined(lines), &read), "");
    EXPECT_TRUE(read);
  }
}

}  // namespace
