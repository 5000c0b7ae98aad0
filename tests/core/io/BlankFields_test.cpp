#include "core/io/BlankFields.h"

#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"

namespace {

using Fields = std::vector<std::string_view>;

}  // namespace

TEST(BlankFields, BlanksTabsAndLineEndsSeparate) {
  const std::string line = "  12\t-3.5e+01 \r\n";
  EXPECT_EQ(io::blankFields(line), (Fields{"12", "-3.5e+01"}));
  const std::string none = " \t\r\n";
  EXPECT_TRUE(io::blankFields(none).empty());
  const std::string empty;
  EXPECT_TRUE(io::blankFields(empty).empty());
}

TEST(BlankFields, EveryOtherByteBelongsToAField) {
  // A NUL, a comma or a form feed is part of the field it stands in, so the
  // field reads as what it is and is refused whole.
  const std::string line("1\0002 3,4 \f5\n", 11);
  EXPECT_EQ(io::blankFields(line), (Fields{std::string_view("1\0002", 3), "3,4", "\f5"}));
}

TEST(BlankFields, OneVectorServesManyLines) {
  Fields fields;
  const std::string first = "a b c";
  io::blankFields(first, fields);
  EXPECT_EQ(fields.size(), 3u);
  const std::string second = "  d";
  io::blankFields(second, fields);
  EXPECT_EQ(fields, (Fields{"d"}));
}
