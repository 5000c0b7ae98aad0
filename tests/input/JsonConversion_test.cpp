// Conversions of input members: numbers, expression strings and the
// fallback for unsuitable JSON types.
#include "input/JsonConversion.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/io/RunRefusal.h"
#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::parse;

// No row with a usable value expects -99, and likewise none expects -0.5 in the double table, so
// these results can only mean that the default was handed back.
const int kFallback = -99;
const double kFallbackD = -0.5;

// The text is spliced unquoted into {"v":...}, so a row meant as a JSON string carries its own
// escaped quotes: "7" is a number, "\"7\"" a string.
struct IntCase {
  const char* json;  // the member value as JSON text
  int expected;
};

TEST(JsonConversion, IntTable) {
  // Fractions are cut towards zero (-2.9 gives -2, the text 3*2.5 is 7.5 and gives 7). Out of
  // range, the integer literals wrap as 32 bits do, 4294967295 to -1 and 2147483648 to INT_MIN,
  // while 1e12 and -1e12 stop at the nearest int limit.
  const IntCase cases[] = {
      {"7", 7},          {"7.0", 7},         {"\"7\"", 7},
      {"7.9", 7},        {"\"3*2.5\"", 7},   {"-2.9", -2},
      {"\"-7.9\"", -7},  {"true", kFallback}, {"false", kFallback},
      {"null", kFallback}, {"[]", kFallback}, {"{}", kFallback},
      {"\"\"", kFallback}, {"4294967295", -1}, {"2147483648", INT_MIN},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"1e12", INT_MAX},
      {"-1e12", INT_MIN}, {"\" 2 * 500 \"", 1000}, {"\"sqrt(16)\"", 4},
  };
  for (const IntCase& c : cases) {
    const Json::Value doc = parse(std::string("{\"v\":") + c.json + "}");
    EXPECT_EQ(_json_to_int(doc["v"], kFallback), c.expected) << c.json;
  }
}

struct DoubleCase {
  const char* json;
  double expected;
};

TEST(JsonConversion, DoubleTable) {
  // 4294967295 keeps its value here, where the int reader turns it into -1. Booleans, null,
  // containers and the empty string give the fallback, as they do for int.
  const DoubleCase cases[] = {
      {"\"1e-3\"", 0.001}, {"2", 2.0},          {"-2.5", -2.5},
      {"\"2*1e-3\"", 0.002}, {"4294967295", 4294967295.0}, {"false", kFallbackD},
      {"true", kFallbackD}, {"null", kFallbackD}, {"[1]", kFallbackD},
      {"{}", kFallbackD},   {"\"\"", kFallbackD}, {"\"sqrt(2)/2\"", 0.70710678118654752},
  };
  for (const DoubleCase& c : cases) {
    const Json::Value doc = parse(std::string("{\"v\":") + c.json + "}");
    EXPECT_DOUBLE_EQ(_json_to_double(doc["v"], kFallbackD), c.expected) << c.json;
  }
}

TEST(JsonConversion, StringOrEmptyTable) {
  const Json::Value doc = parse(
      R"({"n":12,"m":-3,"h":0.5,"big":1e20,"u":4294967295,"r":12.0,"s":"text",)"
      R"("b":true,"z":null,"a":[1],"o":{}})");
  // Numbers come back in their shortest form, so 12.0 reads "12" and 1e20 reads "1e+20". A
  // boolean, null or container gives the same empty text as a missing member, so a caller cannot
  // tell these apart.
  const std::pair<const char*, const char*> cases[] = {
      {"n", "12"}, {"m", "-3"}, {"h", "0.5"}, {"big", "1e+20"}, {"u", "4294967295"},
      {"r", "12"}, {"s", "text"}, {"b", ""},  {"z", ""},        {"a", ""},
      {"o", ""},   {"absent", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(_json_string_or_empty(doc, c.first), c.second) << c.first;
  // An array has no named members, and the lookup must answer with empty text instead of throwing.
  EXPECT_EQ(_json_string_or_empty(parse("[1,2]"), "n"), "");
}

TEST(JsonConversion, AssignIntIfExistsAndIntVector) {
  const Json::Value doc = parse(R"({"k":"2*3","t":true,"v":[1,"2",3.0],"w":5})");
  // Starting at 4 tells both outcomes apart: the absent key must leave 4 in place, then "2*3" must
  // replace it with 6.
  int target = 4;
  _json_assign_int_if_exists(doc, "absent", target);
  EXPECT_EQ(target, 4);
  _json_assign_int_if_exists(doc, "k", target);
  EXPECT_EQ(target, 6);
  EXPECT_EQ(_json_to_int_vector(doc, "v"), (std::vector<int>{1, 2, 3}));
  // A lone number is not taken as a vector of one element; it gives an empty vector, as a missing
  // key does.
  EXPECT_TRUE(_json_to_int_vector(doc, "w").empty());
  EXPECT_TRUE(_json_to_int_vector(doc, "absent").empty());
}

// An expression that does not give a usable value ends the reading with
// std::logic_error; the message goes to the check log and standard error.
TEST(JsonConversion, RefusedExpressions) {
  struct Case {
    const char* text;
    bool asInt;
    const char* message;
  };
  // The int rows differ from plain JSON numbers: the text 3e9 is refused, while the number 1e12 in
  // the int table is clamped.
  const Case cases[] = {
      {"pi/2", true, "Failed to parse expression: pi/2"},
      {"x+1", false, "Failed to parse expression: x+1"},
      {"1/0", true, "Expression value is not finite: 1/0"},
      {"0/0", true, "Expression value is not finite: 0/0"},
      {"3e9", true, "Expression value is out of the int range: 3e9"},
  };
  for (const Case& c : cases) {
    // The log is compared whole below, so each row needs a run of its own that holds just its one
    // message.
    inputtest::LoggedRun run;
    Json::Value value(c.text);
    testing::internal::CaptureStderr();
    try {
      if (c.asInt) {
        _json_to_int(value, 0);
      } else {
        _json_to_double(value, 0.0);
      }
      // This failure is not fatal, so the row still goes on to end the capture of standard error.
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Ending the capture outside the try block covers both paths. GoogleTest allows one standard
    // error capture at a time, so one left open would break the next row.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(c.message) + "\n");
    EXPECT_EQ(run.checkLog(), std::string(c.message) + "\n");
  }
}

// The checked readers take a number or an expression text with a finite
// value, and for an int an integer within the int range; anything else is
// refused naming where it stands and what was found or written.
TEST(JsonConversion, CheckedReadersRefuseWhatIsNoNumber) {
  struct Case {
    const char* json;
    bool asInt;
    const char* reason;
  };
  // Values the two-argument int reader would bend are refused here: 1.9 is not cut to 1 and
  // 4294967296 does not wrap. Text values are quoted in the reason, numbers are not.
  const Case cases[] = {
      {"null", false, "it is null; it must be a number"},
      {"true", false, "it is a boolean; it must be a number"},
      {"[]", true, "it is an array; it must be a number"},
      {"{}", true, "it is an object; it must be a number"},
      {"\"0/0\"", false, "\"0/0\" has no finite value"},
      {"\"1/0\"", true, "\"1/0\" has no finite value; it must be an integer"},
      {"1.5", true, "1.5 is not an integer"},
      {"1.9", true, "1.9 is not an integer"},
      {"\"3/2\"", true, "\"3/2\" is not an integer"},
      {"4294967294", true, "4294967294 is outside the int range -2147483648..2147483647"},
      {"4294967296", true, "4294967296 is outside the int range -2147483648..2147483647"},
      {"-2147483649", true, "-2147483649 is outside the int range -2147483648..2147483647"},
      {"1e12", true, "1000000000000 is outside the int range -2147483648..2147483647"},
      {"1e30", true, "1e+30 is outside the int range -2147483648..2147483647"},
      {"-1e30", true, "-1e+30 is outside the int range -2147483648..2147483647"},
  };
  for (const Case& c : cases) {
    const Json::Value doc = parse(std::string("{\"v\":") + c.json + "}");
    try {
      if (c.asInt) {
        // The third argument selects the checked reader and is the path put in front of the
        // reason, giving "ERROR: B/K: ...". The default 0 does not stand in for an unsuitable
        // value.
        _json_to_int(doc["v"], 0, "B/K");
      } else {
        _json_to_double(doc["v"], 0.0, "B/K");
      }
      ADD_FAILURE() << c.json << " was read";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), std::string("ERROR: B/K: ") + c.reason) << c.json;
    }
  }
  // A whole value is enough whatever its spelling, so 7.0 and "3*2" pass. INT_MIN itself is
  // accepted, one above the refused -2147483649.
  EXPECT_EQ(_json_to_int(parse(R"({"v":7.0})")["v"], 0, "K"), 7);
  EXPECT_EQ(_json_to_int(parse(R"({"v":"3*2"})")["v"], 0, "K"), 6);
  EXPECT_EQ(_json_to_int(parse(R"({"v":-2147483648})")["v"], 0, "K"), INT_MIN);
  EXPECT_DOUBLE_EQ(_json_to_double(parse(R"({"v":"1e-3"})")["v"], 0.0, "K"), 1e-3);
}

// Without a path the double reader lets infinity through, whereas the int reader throws for the
// same text.
TEST(JsonConversion, NonFiniteDoubleExpressionIsAValue) {
  EXPECT_TRUE(std::isinf(_json_to_double(Json::Value("1/0"), 0.0)));
}

}  // namespace
