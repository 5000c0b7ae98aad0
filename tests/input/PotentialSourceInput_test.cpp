// Potential sources: the "17_Field_Source" array, the sources object, the
// time-function amplitudes and the legacy source cards.
#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "tests/input/JsonTestSupport.h"

namespace {

using fem::PotentialSource;
using inputtest::LoggedRun;

// Writes a control text to a file, runs the input reader on it and checks the potential sources
// that result. Accepted input ends up in the shared conditions, where expectSources compares the
// source set with a table in the order of creation. Refused input arrives as a RunRefusal, whose
// full message the tests compare. JSON documents and legacy cards take the same way in, so the
// tests differ mainly in the text they supply. The time-function resolver is also called directly,
// after a reading has put the document in place.
void readControl(const std::string& name, const std::string& text) {
  testsupport::writeFile(name, text);
  io::File file(name.c_str(), io::File::TEXT_FILE);
  // The reader works on the file through a pointer, so the file is declared first and destroyed
  // last.
  io::InputReader reader(&file);
  reader.readControlInput();
}

// One expected source; nodes/values only for nodal ones.
struct Expected {
  // Compared with both the id and the series id of the source, which have to agree.
  int id;
  PotentialSource::SOURCE_TYPE type;
  // The property is the surface number, or the volume number for a volume source. It is 0 for a
  // volume source from a card, which carries no such number.
  int property, timeId, unit;
  // The value is the time-function amplitude, or H for a film, where second holds T_INF. Nodal
  // sources leave both at 0 and carry their numbers in values.
  double value, second;
  std::vector<int> nodes;
  std::vector<double> values;
  // Checked for each kind of source: a nodal source counts its nodes, a volume source its data
  // entries, although its node list here stays empty.
  int count;  // no_values
};

void expectSources(const std::vector<Expected>& expected) {
  // These assertions leave this helper early, so a missing set or a wrong count is reported once
  // and the loop below never indexes past the sources.
  ASSERT_NE(conditions.potential_source_set, nullptr);
  ASSERT_EQ(conditions.potential_source_count, static_cast<int>(expected.size()));
  // The number of sources is kept in two places, in the conditions and in the set itself, and both
  // must match the table.
  ASSERT_EQ(conditions.potential_source_set->no_sources(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const PotentialSource& s = *conditions.potential_source_set->sources[i];
    const Expected& e = expected[i];
    SCOPED_TRACE("source " + std::to_string(i));
    EXPECT_EQ(s.id, e.id);
    EXPECT_EQ(s.seriesId, e.id);
    EXPECT_EQ(s.sourceType, e.type);
    EXPECT_EQ(s.propertyNumber, e.property);
    EXPECT_EQ(s.timeId, e.timeId);
    EXPECT_EQ(s.unitType, e.unit);
    EXPECT_DOUBLE_EQ(s.value, e.value);
    EXPECT_DOUBLE_EQ(s.secondValue, e.second);
    EXPECT_EQ(s.no_values(), e.count);
    // For other kinds the node and value lists in the table are just left empty and are not
    // compared.
    if (e.type == PotentialSource::NODAL_POTENTIAL) {
      EXPECT_EQ(s.nodeIds, e.nodes);
      EXPECT_EQ(s.values, e.values);
    }
  }
}

TEST(PotentialSourceInput, FieldSourceArray) {
  LoggedRun run;
  // Without a SERIES_ID the id is the position of the entry counted from 1. The fourth entry has
  // an empty NODAL_DATA and makes no source, yet still takes up a position: the last entry gets id
  // 7.
  readControl("s.json", R"({
    "17_Field_Source": [
      {"EPOTSUF": {"SERIES_ID": 4, "SMAT_ID": 11, "POT_OR_CHARGE": 0, "TIME_ID": 2, "UNIT_TYPE": 3}},
      {"TPOTSUF": {"SMAT_ID": "2*6", "TIME_ID": 1}},
      {"THFLUX": {"SMAT_ID": 13, "TIME_ID": 2}, "TCONV": {"SERIES_ID": 8, "SMAT_ID": 14, "H": "25*2", "T_INF": 20}},
      {"TPOTNODE": {"SMAT_ID": 1, "NODAL_DATA": []}},
      {"POTNODE": {"SERIES_ID": 6, "SMAT_ID": 2, "TIME_ID": 1,
                   "NODAL_DATA": [{"NODE_ID": 10, "VALUE": 1.5}, {"NODE_ID": "11", "VALUE": 0}]}},
      {"EPOTVOL": {"MAT_ID": 3, "VMAT_ID": 4, "TIME_ID": 3, "UNIT_TYPE": 0, "DATA": [1, 2, 3, 4]},
       "EPOTSUF": {"SMAT_ID": 15, "TIME_ID": 0}},
      {"TPOTVOL": {"MAT_ID": 5, "UNIT_TYPE": 2, "TIME_ID": 0}}
    ],
    "18_Time_Function": [{"TIME_ID": 1, "C0": 40}, {"TIME_ID": 2, "C0": "1e3"}, {"TIME_ID": 3, "C0": 0}]
  })");
  const auto P = PotentialSource::POTENTIAL_GIVEN_SURFACE;
  // Within one entry the order is fixed by kind and not by the text: EPOTSUF comes before EPOTVOL
  // although it is written after it. TIME_ID 2 gives the amplitude 1e3, "2*6" the surface 12 and
  // "25*2" the film value 50. VMAT_ID 4 wins over MAT_ID 3, and UNIT_TYPE 0 becomes 1 for a volume
  // source but stays 0 for a surface.
  expectSources({
      {4, PotentialSource::CHARGE_GIVEN_SURFACE, 11, 2, 3, 1e3, 0, {}, {}, 0},
      {2, P, 12, 1, 0, 40, 0, {}, {}, 0},
      {3, PotentialSource::HEAT_FLUX, 13, 2, 0, 1e3, 0, {}, {}, 0},
      {8, PotentialSource::CONVECTION, 14, 0, 0, 50, 20, {}, {}, 0},
      {6, PotentialSource::NODAL_POTENTIAL, 2, 1, 0, 0, 0, {10, 11}, {1.5, 0.0}, 2},
      {6, P, 15, 0, 0, 0, 0, {}, {}, 0},
      {6, PotentialSource::VOLUME_SOURCE, 4, 3, 1, 0, 0, {}, {}, 4},
      {7, PotentialSource::VOLUME_SOURCE, 5, 0, 2, 0, 0, {}, {}, 0},
  });
}

// A member without a default that is missing, a repeated TIME_ID or an
// entry of the wrong type would be read as 0 or dropped unnoticed: the run is
// refused naming the entry.
TEST(PotentialSourceInput, IncompleteEntriesRefuseTheRun) {
  // Each pair holds a document and the whole message expected for it. Positions in the messages
  // count from 0, so [1] is the second entry. The text "1+1" is worked out before the ids are
  // compared, which is why it collides with TIME_ID 2.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"18_Time_Function": [{"TIME_ID": 1, "C0": 4}, {"TIME_ID": 3}]})",
       "ERROR: 18_Time_Function[1]: it has no \"C0\", which has no default"},
      {R"({"18_Time_Function": [{"C0": 8}]})", "ERROR: 18_Time_Function[0]: it has no \"TIME_ID\", which has no default"},
      {R"({"18_Time_Function": [{"TIME_ID": 0, "C0": 8}]})", "ERROR: 18_Time_Function[0]/TIME_ID: TIME_ID 0 is not above 0"},
      {R"({"18_Time_Function": [{"TIME_ID": 2, "C0": 1}, {"TIME_ID": "1+1", "C0": 7}]})",
       "ERROR: 18_Time_Function[1]/TIME_ID: TIME_ID 2 is given again; entry 0 has it already, and each time function "
       "has one entry"},
      {R"({"18_Time_Function": [5]})", "ERROR: 18_Time_Function[0]: it is a number; it must be an object"},
      {R"({"17_Field_Source": ["not an object"]})", "ERROR: 17_Field_Source[0]: it is a string; it must be an object"},
      {R"({"17_Field_Source": [{"TPOTSUF": {"TIME_ID": 0}}]})",
       "ERROR: 17_Field_Source[0]/TPOTSUF: it has no \"SMAT_ID\", which has no default"},
      {R"({"17_Field_Source": [{"THFLUX": {"SMAT_ID": 3}}]})",
       "ERROR: 17_Field_Source[0]/THFLUX: it has no \"TIME_ID\", which has no default"},
      {R"({"17_Field_Source": [{"TPOTVOL": {"MAT_ID": 5}}]})",
       "ERROR: 17_Field_Source[0]/TPOTVOL: it has no \"TIME_ID\", which has no default"},
      {R"({"17_Field_Source": [{"TCONV": {"SMAT_ID": 1, "H": 5}}]})",
       "ERROR: 17_Field_Source[0]/TCONV: it has no \"T_INF\", which has no default"},
      {R"({"17_Field_Source": [{"POTNODE": {"NODAL_DATA": [{"NODE_ID": 10, "VALUE": 1.5}, {"NODE_ID": 11}]}}]})",
       "ERROR: 17_Field_Source[0]/POTNODE/NODAL_DATA[1]: it has no \"VALUE\", which has no default"},
      {R"({"17_Field_Source": {"TCONV": {"SMAT_ID": 1, "H": 5, "T_INF": 0}}})",
       "ERROR: 17_Field_Source: it is an object; it must be an array"},
  };
  for (const auto& [document, reason] : cases) {
    SCOPED_TRACE(document);
    // Made anew in each round, so that no case sees the log of the one before.
    LoggedRun run;
    try {
      readControl("s.json", document);
      // Reached only when the reading returns normally, which for these documents is the failure.
      ADD_FAILURE() << "read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), reason);
      EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR);
    }
  }
}

TEST(PotentialSourceInput, SourcesObject) {
  LoggedRun run;
  // Where two spellings compete, the values differ so that the result shows which one counts:
  // POT_OR_CHARGE 1 against TYPE 0, NODE 7 against NODE_ID 8, VMAT 9 against MAT 10. The surfaces
  // 99 and 100 mark lists that must add nothing.
  readControl("s.json", R"({
    "17_Field_Source": [{"TCONV": {"SMAT_ID": 1, "H": 5, "T_INF": 0}}],
    "13_Electric_Sources": {
      "EPOTSUF": [{"SERIES": 9, "SMAT": 3, "TYPE": 0, "UNIT": 2, "TIME_ID": 0},
                  {"SMAT": 4, "POT_OR_CHARGE": 1, "TYPE": 0, "TIME_ID": 1}],
      "TPOTSUF": [{"SMAT": 99, "TIME_ID": 0}],
      "TPOTNODE": [{"SMAT": 5, "NODE_IDS": [1, 2, 3], "VALUES": [0.5, "2/4", 0]},
                   {"SMAT": 6, "DATA": [{"NODE": 7, "NODE_ID": 8, "VALUE": 1}, {"NODE_ID": 9, "VALUE": 0}]},
                   {"SMAT": 7}],
      "EPOTVOL": [{"MAT": 8, "UNIT": 0, "TIME_ID": 1}, {"VMAT": 9, "MAT": 10, "DATA": [0, 0], "TIME_ID": 0}]
    },
    "PotentialSources": {"EPOTSUF": [{"SMAT": 100, "TIME_ID": 0}]},
    "18_Time_Function": [{"TIME_ID": 1, "C0": 2.5}]
  })");
  const auto P = PotentialSource::POTENTIAL_GIVEN_SURFACE;
  // Sources of the array come first, then those of the object. Ids without a SERIES count within
  // each list, so the nodal and the volume list both start again at 1. The nodal entry with SMAT 7
  // has no nodes and makes no source. Surfaces 99 and 100 are absent because the EPOTSUF list and
  // the first sources object are taken instead.
  expectSources({
      {1, PotentialSource::CONVECTION, 1, 0, 0, 5, 0, {}, {}, 0},
      {9, PotentialSource::CHARGE_GIVEN_SURFACE, 3, 0, 2, 0, 0, {}, {}, 0},
      {2, P, 4, 1, 0, 2.5, 0, {}, {}, 0},
      {1, PotentialSource::NODAL_POTENTIAL, 5, 0, 0, 0, 0, {1, 2, 3}, {0.5, 0.5, 0.0}, 3},
      {2, PotentialSource::NODAL_POTENTIAL, 6, 0, 0, 0, 0, {7, 9}, {1.0, 0.0}, 2},
      {1, PotentialSource::VOLUME_SOURCE, 8, 1, 1, 2.5, 0, {}, {}, 0},
      {2, PotentialSource::VOLUME_SOURCE, 9, 0, 1, 0, 0, {}, {}, 2},
  });
}

TEST(PotentialSourceInput, EmptySourcesObjectStillCounts) {
  LoggedRun run;
  // The card word in the text would give a source if the cards were scanned.
  readControl("s.json", "{\"PotentialSources\": {},\n\"x\": \"EPOTSUF 1 2 1 0\"}");
  // The set must exist and hold nothing; a null set would fail the first assertion of the helper.
  expectSources({});
}

TEST(PotentialSourceInput, JsonWithoutSourcesIsScannedAsCards) {
  LoggedRun run;
  // A card line inside a comment, which the JSON reader accepts by default.
  readControl("s.json", "{\n\"note\": 1\n/*\nEPOTVOL 3 0 1\n*/\n}\n");
  // The card reads as series 3, no data lines and time id 1. The omitted unit type becomes 1, and
  // the value stays 0 because a card brings no amplitude with it.
  expectSources({{3, PotentialSource::VOLUME_SOURCE, 0, 1, 1, 0, 0, {}, {}, 0}});
}

TEST(PotentialSourceInput, TimeFunctionResolution) {
  LoggedRun run;
  // The second entry is found under id 2 with the value 9, as both of its texts are worked out
  // first.
  readControl("t.json", R"({"18_Time_Function": [{"TIME_ID": 1, "C0": 4}, {"TIME_ID": "1+1", "C0": "3*3"},
                                                  {"TIME_ID": 3, "C0": 0}]})");
  EXPECT_EQ(io::_resolve_time_function_value(1), 4.0);
  EXPECT_EQ(io::_resolve_time_function_value(2), 9.0);
  EXPECT_EQ(io::_resolve_time_function_value(3), 0.0);
  // An id without an entry gives 0 here, the same as an entry whose C0 is 0. The resolver alone
  // does not tell the two apart; the refusal of a missing time function is tested separately
  // below.
  EXPECT_EQ(io::_resolve_time_function_value(4), 0.0);
  EXPECT_EQ(io::_resolve_time_function_value(0), 0.0);  // not looked up
  EXPECT_EQ(io::_resolve_time_function_value(-1), 0.0);
  // A value refused names the entry by its position, as the reading does.
  io::InputReader::getInputJson()["18_Time_Function"][1]["C0"] = Json::Value();
  // The entry was changed in the held document after the reading. The resolver sees the change, so
  // it goes back to the document on each call and keeps no earlier value.
  try {
    io::_resolve_time_function_value(2);
    ADD_FAILURE() << "null was taken as a value";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "ERROR: 18_Time_Function[1]/C0: it is null; it must be a number");
  }
}

// A source that takes its value from a time function that does not exist
// would sit at 0 unnoticed: the run is refused naming the source and the id.
// TIME_ID 0, a film (value H) and a nodal source (values of its nodes) need
// no time function.
TEST(PotentialSourceInput, AMissingTimeFunctionRefusesTheRun) {
  const std::string table = R"("18_Time_Function": [{"TIME_ID": 1, "C0": 40}])";
  const std::string noEntry = ", but 18_Time_Function has no entry with TIME_ID 7";
  const std::string noTable = ", but the document has no 18_Time_Function array";
  // An empty timeFunctions leaves the block out of the document, and an empty refusal means that
  // the document must be accepted.
  struct Case {
    std::string sources, timeFunctions, refusal;
  };
  // The message names the source by its id and by the key the document used, such as SMAT_ID,
  // SMAT, VMAT_ID or MAT. In the fourth case the empty object takes position 1, so the flux behind
  // it is source 2. The last case has no time functions at all and must still be read.
  const Case cases[] = {
      {R"("17_Field_Source": [{"TPOTSUF": {"SMAT_ID": 11, "TIME_ID": 7}}])", table,
       "ERROR: TPOTSUF source 1 (SMAT_ID 11) has TIME_ID 7" + noEntry},
      {R"("17_Field_Source": [{"TCONV": {"SMAT_ID": 3, "H": 5, "T_INF": 0}}, {"EPOTSUF": {"SERIES_ID": 4, "SMAT_ID": 2, "TIME_ID": 7}}])",
       "", "ERROR: EPOTSUF source 4 (SMAT_ID 2) has TIME_ID 7" + noTable},
      {R"("17_Field_Source": [{"TPOTVOL": {"VMAT_ID": 3, "TIME_ID": 7}}])", table,
       "ERROR: TPOTVOL source 1 (VMAT_ID 3) has TIME_ID 7" + noEntry},
      {R"("17_Field_Source": [{}, {"THFLUX": {"SMAT_ID": 5, "TIME_ID": 7}}])", "",
       "ERROR: THFLUX source 2 (SMAT_ID 5) has TIME_ID 7" + noTable},
      {R"("PotentialSources": {"EPOTSUF": [{"SMAT": 8, "TIME_ID": 1}, {"SMAT": 9, "TIME_ID": 7}]})", table,
       "ERROR: EPOTSUF source 2 (SMAT 9) has TIME_ID 7" + noEntry},
      {R"("PotentialSources": {"TPOTVOL": [{"MAT": 6, "TIME_ID": 7}]})", table,
       "ERROR: TPOTVOL source 1 (MAT 6) has TIME_ID 7" + noEntry},
      {R"("17_Field_Source": [{"TPOTSUF": {"SMAT_ID": 1, "TIME_ID": 0}, "TCONV": {"SMAT_ID": 2, "TIME_ID": 7, "H": 1, "T_INF": 0},
                              "POTNODE": {"TIME_ID": 7, "NODAL_DATA": [{"NODE_ID": 1, "VALUE": 2}]}}])",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sources);
    LoggedRun run;
    // The comma goes in together with the second block, since one without the other would not be
    // valid JSON.
    const std::string document = "{" + c.sources + (c.timeFunctions.empty() ? "" : ", " + c.timeFunctions) + "}";
    // Stays empty when nothing is thrown, so a single comparison serves both the refused and the
    // accepted cases.
    std::string refusal;
    testing::internal::CaptureStderr();
    try {
      readControl("s.json", document);
    } catch (const utility::RunRefusal& e) {
      refusal = e.what();
    }
    // Stands after the try block so that the capture ends on both ways out; a second capture
    // cannot start while one is running. The text itself is not needed.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(refusal, c.refusal);
    // The search is skipped for accepted cases, because an empty text is found in any log and
    // would prove nothing.
    if (!c.refusal.empty()) {
      EXPECT_NE(run.checkLog().find(c.refusal), std::string::npos);
    }
  }
}

TEST(PotentialSourceInput, LegacyCards) {
  LoggedRun run;
  // A nodal card announces how many data lines follow: "TPOTNODE 7 2 3 0" is series 7, surface 2,
  // three nodes and time id 0. "EPOTVOL 5 2 4" announces two lines, which are consumed as data, so
  // the card word in the first of them starts no source.
  readControl("control.dat",
              "TITLE run with EPOTSUF cards\n"  // the name in other text makes no card
              "EPOTSUF 1 11 1 2 3\n"
              "EPOTSUF 2 12 0 0\n"
              "TPOTNODE 7 2 3 0\n"
              "10 1.5\n"
              "11 2.5D-1\r\n"
              "12 -2.0\n"
              "EPOTVOL 5 2 4\n"
              "EPOTSUF 99 99 1 1\n"  // a data line, passed over
              "junk\n"
              "EPOTVOL 6 1 0 0\n"
              "x\n"
              "POTNODE 8 1 0 0\n"  // no nodes
              "POTNODE 9 4 1 1\n"
              "20 2.0\n");
  // Sources keep the order of their cards. The third number of a surface card chooses the kind, 1
  // for a given potential and 0 for a given charge. The value "2.5D-1" has a Fortran exponent and
  // reads as 0.25, with the carriage return after it ignored. Series 8 announces no nodes and is
  // left out.
  expectSources({
      {1, PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 2, 3, 0, 0, {}, {}, 0},
      {2, PotentialSource::CHARGE_GIVEN_SURFACE, 12, 0, 0, 0, 0, {}, {}, 0},
      {7, PotentialSource::NODAL_POTENTIAL, 2, 0, 0, 0, 0, {10, 11, 12}, {1.5, 0.25, -2.0}, 3},
      {5, PotentialSource::VOLUME_SOURCE, 0, 4, 1, 0, 0, {}, {}, 2},
      {6, PotentialSource::VOLUME_SOURCE, 0, 0, 1, 0, 0, {}, {}, 1},
      {9, PotentialSource::NODAL_POTENTIAL, 4, 1, 0, 0, 0, {20}, {2.0}, 1},
  });
}

// Every number of a card and of its data lines is read whole, and a card
// holds its numbers and no others; a file that ends before the data lines
// a card announces is cut short. Each ends the run naming the file, the line
// and the field. (A card with too few numbers was once skipped, a data line
// that did not read taken as node 0 with value 0, numbers read by their
// leading part, and the data lines the file lacked passed over.)
TEST(PotentialSourceInput, LegacyCardsThatDoNotReadWholeAreRefusedNamingTheField) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"EPOTSUF 3 13 1\n",
       "line 1: the EPOTSUF card holds 3 numbers; it is \"EPOTSUF SERIES_ID SMAT_ID POT_OR_CHARGE TIME_ID "
       "[UNIT_TYPE]\""},
      {"EPOTSUF 1 2 1 0 0 7\n",
       "line 1: the EPOTSUF card holds 6 numbers; it is \"EPOTSUF SERIES_ID SMAT_ID POT_OR_CHARGE TIME_ID "
       "[UNIT_TYPE]\""},
      {"TITLE\nEPOTSUF 1 2x 1 0\n", "line 2: EPOTSUF card: SMAT_ID \"2x\" is not an integer"},
      {"EPOTSUF 1 2 1.0 0\n", "line 1: EPOTSUF card: POT_OR_CHARGE \"1.0\" is not an integer"},
      {"POTNODE 7 2 2 0\n10 1.5\nEPOTSUF this line is data\n",
       "line 3: a POTNODE data line holds \"NODE_ID VALUE\", this one 5 fields"},
      {"POTNODE 7 2 2 0\n10 1.5\n11 0x2\n", "line 3: VALUE \"0x2\" is not a number"},
      {"POTNODE 7 2 2 0\n10 1.5\n11 nan\n", "line 3: VALUE \"nan\" is not a number"},
      {"POTNODE 7 2 2 0\n10.5 1.5\n11 1\n", "line 2: NODE_ID \"10.5\" is not an integer"},
      {"POTNODE 9 4 5 1\n20 2.0\n",
       "line 1: the file ends after 1 of the 5 data lines the card announces: it is cut short"},
      {"EPOTVOL 5 2 4\nx\n", "line 1: the file ends after 1 of the 2 data lines the card announces: it is cut short"},
      {"EPOTVOL 5 x 4\n", "line 1: EPOTVOL card: LINE_COUNT \"x\" is not an integer"},
  };
  for (const auto& c : cases) {
    LoggedRun run;
    // Keeps the printed output of the refusals out of the test output; the message is checked
    // through the exception instead.
    testing::internal::CaptureStderr();
    try {
      readControl("control.dat", c.text);
      ADD_FAILURE() << c.text;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), std::string("ERROR: control.dat, ") + c.reason) << c.text;
    }
    testing::internal::GetCapturedStderr();
  }
}

TEST(PotentialSourceInput, CardCountInEndLine) {
  LoggedRun run;
  readControl("c.dat", "EPOTSUF 1 2 1 0\nEPOTSUF 2 3 1 0\n");
  // The count covers the whole file, and the search text includes the line breaks that close the
  // entry.
  EXPECT_NE(run.checkLog().find("* File c.dat end * 2 cards are read.\n\n\n"), std::string::npos);
}

TEST(PotentialSourceInput, BadExpressionEndsTheReading) {
  LoggedRun run;
  // Unlike in the tests above, the captured text is checked at the end: the refusal has to travel
  // in the exception alone, with nothing printed on the way.
  testing::internal::CaptureStderr();
  // The material pass, which collects surface ids, reads the text first and
  // refuses it, naming the key.
  try {
    readControl("e.json", R"({"17_Field_Source": [{"TCONV": {"SMAT_ID": "pi", "H": 1, "T_INF": 0}}]})");
    ADD_FAILURE() << "the text was read";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "ERROR: 17_Field_Source[0]/TCONV/SMAT_ID: \"pi\" is neither a number nor an expression that parses whole (an expression "
              "knows numbers, operators and functions; no names such as pi, no units)");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
