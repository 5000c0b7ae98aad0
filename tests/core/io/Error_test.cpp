/*
 * Checks the exact text that error reports put on stderr, whether chosen by code, built from a
 * format or printed by an exception, and how a string of fixed capacity appends and is copied out.
 * Each report is captured on its own, so stray output fails the test too.
 */
#include "core/io/Error.h"

#include <cstring>
#include <memory>

#include "TestSupport.h"
#include "core/io/IOException.h"
#include "core/io/UtilityString.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(Error, CodeMessages) {
  struct Case {
    int code;
    const char* name;
    const char* expected;
  };
  // Codes 1 and 2 have their own text and the others tried share the general one. The name appears
  // for code 1 alone.
  const Case cases[] = {
      {1, "mesh.neu", "mesh.neu file couldn't open.\n"},
      {2, nullptr, "error occurred at reading input file\n"},
      {3, nullptr, "error occurred.\n"},
      {4, nullptr, "error occurred.\n"},
      {0, nullptr, "error occurred.\n"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    utility::Error::printError(c.code, c.name);
    EXPECT_EQ(GetCapturedStderr(), c.expected) << "code " << c.code;
  }
}

TEST(Error, FormatAndPlainText) {
  CaptureStderr();
  utility::Error::printError("%s=%d\n", "n", 5);
  // Text passed alone must come out as it stands; taken as a format, its percent sign would start
  // a conversion with no argument behind it.
  char text[] = "100% literal\n";
  utility::Error::printError(text);
  EXPECT_EQ(GetCapturedStderr(), "n=5\n100% literal\n");
}

TEST(Error, IOExceptionPrintsGenericMessage) {
  io::IOException error(7);
  CaptureStderr();
  error.printError();
  EXPECT_EQ(GetCapturedStderr(), "error occurred.\n");
  EXPECT_EQ(error.getCode(), 7);
}

TEST(UtilityString, AppendAndCopy) {
  utility::String s("ab");
  EXPECT_EQ(s.append("cd"), 2);
  EXPECT_EQ(s.getLength(), 4);
  // toChar() hands over a new array that the caller has to free with delete[].
  std::unique_ptr<char[]> copy(s.toChar());
  EXPECT_STREQ(copy.get(), "abcd");
  s.reset();
  EXPECT_EQ(s.getLength(), 0);
  EXPECT_STREQ(s.getText(), "");
}

TEST(UtilityString, AppendStopsAtCapacity) {
  std::string big(utility::String::CAPACITY - 3, 'x');
  utility::String s(big.c_str());
  // Three places are left, so three of the six characters go in and append returns that number.
  EXPECT_EQ(s.append("123456"), 3);
  EXPECT_EQ(s.getLength(), utility::String::CAPACITY);
  EXPECT_EQ(std::strlen(s.getText()), static_cast<size_t>(utility::String::CAPACITY));
  EXPECT_EQ(s.append("z"), 0);
}
