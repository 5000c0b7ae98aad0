// File-type members: names, enum numbers and the block filters.
#include "input/JsonFileType.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::parse;

// The messages carry the key name passed by the caller, which is "K" throughout these tests.
const std::string kUnknown =
    "Unknown K value. Use enum number or a known name.";

TEST(JsonFileType, Table) {
  struct Case {
    const char* json;
    bool postFilter;  // else the input-mesh filter
    int expectedType;  // 99: unchanged
    std::string detail;
  };
  // Names match whatever their case and surrounding blanks, and digits in a string count as a
  // number, so "05" is 5. The string "-1" is an unknown name, but the number -1 is an unsupported
  // type. "prostar" is a known name that the mesh filter turns away.
  const Case cases[] = {
      {"\" Nastran-BDF \"", false, 3, ""},
      {"\"\\tFEMAP\\n\"", false, 5, ""},
      {"\"ormel csv\"", false, 15, ""},
      {"\"05\"", false, 5, ""},
      {"\"-1\"", false, 99, kUnknown},
      {"\"\"", false, 99, kUnknown},
      {"\"prostar\"", false, 99, "Unsupported K for this block."},
      {"21", false, 99, "Unsupported K for this block."},
      {"26", false, 26, ""},
      {"25", false, 99, "Unsupported K for this block."},
      {"-1", false, 99, "Unsupported K for this block."},
      {"1000", false, 99, "Unsupported K for this block."},
      {"2.0", false, 2, ""},
      {"2.5", false, 99, "K must be a string or integer."},
      {"true", false, 99, "K must be a string or integer."},
      {"null", false, 99, "K must be a string or integer."},
      {"19", true, 19, ""},
      {"7", true, 99, "Unsupported K for this block."},
      {"\"abaqus\"", true, 99, "Unsupported K for this block."},
      {"\"hv\"", true, 9, ""},
  };
  for (const Case& c : cases) {
    const Json::Value doc = parse(std::string("{\"K\":") + c.json + "}");
    // 99 & 31 is 3, since 99 is 3 * 32 + 3, so each row starts from type 3. A row marked 99 must
    // still hold 3 afterwards.
    io::file_type type = static_cast<io::file_type>(99 & 31);
    const io::file_type before = type;
    std::string detail;
    // True means only that the key is present, and refused values return it too. Callers must look
    // at detail, which stays empty when the type was accepted.
    EXPECT_TRUE(_try_parse_file_type(doc, "K", type,
                                     c.postFilter ? _is_allowed_post_data : _is_allowed_input_mesh,
                                     detail))
        << c.json;
    EXPECT_EQ(detail, c.detail) << c.json;
    EXPECT_EQ(int(type), c.expectedType == 99 ? int(before) : c.expectedType) << c.json;
  }
}

// Both calls share type and detail: the absent key returns false and touches neither, then the
// refused number fills detail and still leaves ORMEL.
TEST(JsonFileType, AbsentKeyAndHugeNumber) {
  io::file_type type = io::ORMEL;
  std::string detail;
  EXPECT_FALSE(_try_parse_file_type(parse("{}"), "K", type, _is_allowed_input_mesh, detail));
  EXPECT_EQ(type, io::ORMEL);
  EXPECT_TRUE(detail.empty());
  // Digits past the int range are an unsupported type, not an exception
  // that ends the run with the bare word "stoi".
  EXPECT_TRUE(_try_parse_file_type(parse(R"({"K":"99999999999"})"), "K", type, _is_allowed_input_mesh, detail));
  EXPECT_EQ(type, io::ORMEL);
  EXPECT_EQ(detail, "Unsupported K for this block.");
}

TEST(JsonFileType, Filters) {
  // The two filters overlap without either containing the other: 7 passes only for meshes, 16 only
  // for post data, and 15 for both. Going up to 31 also covers numbers that both refuse, such as
  // 25.
  for (int t = 0; t < 32; ++t) {
    const auto ft = static_cast<io::file_type>(t);
    EXPECT_EQ(_is_allowed_input_mesh(ft), t <= 15 || t == 22 || t == 23 || t == 24 || t == 26) << t;
    EXPECT_EQ(_is_allowed_post_data(ft), t <= 19 && t != 7 && t != 8) << t;
  }
}

}  // namespace
