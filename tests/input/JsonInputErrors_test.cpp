// Input error reports: echo of the accepted input, then the exact message
// on standard error and in the check log, then std::invalid_argument.
#include "input/JsonInputErrors.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/input/JsonTestSupport.h"

namespace {

using inputtest::parse;

// What the reporter sent to standard error and the exception text.
std::pair<std::string, std::string> capture(const std::function<void()>& raise) {
  testing::internal::CaptureStderr();
  std::string what;
  try {
    raise();
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    what = e.what();
  }
  return {testing::internal::GetCapturedStderr(), what};
}

TEST(JsonInputErrors, KeyMessageAfterEchoInDocumentOrder) {
  inputtest::LoggedRun run;
  validJson = parse(R"({"b":1,"a":{"x":"y%s"}})");
  const auto out = capture([] { errorJsonReader("in input json file.", "PRE_%d"); });
  const std::string message = "ERROR: in input json file.\n check key PRE_%d";
  EXPECT_EQ(out.first, "");  // the entry point shows the thrown text, once
  EXPECT_EQ(out.second, message);
  // The styled writer's layout: three-blank indents, " : " between name and value.
  const std::string echo = "{\n   \"b\" : 1,\n   \"a\" : {\n      \"x\" : \"y%s\"\n   }\n}\n";
  EXPECT_EQ(run.checkLog(), echo + message);
}

TEST(JsonInputErrors, ValueMessageWithStyledValue) {
  inputtest::LoggedRun run;
  validJson = Json::Value(Json::objectValue);
  const Json::Value block = parse(R"({"z":1,"y":[1,2]})");
  const auto out = capture([&] { errorJsonReader(" No STATIC or AC or WAVE keys found.", block); });
  const std::string message =
      "ERROR: in this value:\n {\n\t\"z\" : 1,\n\t\"y\" : \n"
      "\t[\n\t\t1,\n\t\t2\n\t]\n}\n No STATIC or AC or WAVE keys found.\n";
  EXPECT_EQ(out.first, "");
  EXPECT_EQ(out.second, message.substr(0, message.size() - 1));
  EXPECT_EQ(run.checkLog(), "{}\n" + message);
}

TEST(JsonInputErrors, MessageNotice) {
  inputtest::LoggedRun run;
  messageJsonReader("100% done");
  EXPECT_EQ(run.checkLog(), "MESSAGE: 100% done\n");
}

}  // namespace
