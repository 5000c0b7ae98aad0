#include "input/InputWriter.h"

#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsBlocksSupport.h"

namespace {

using Names = std::vector<std::string>;

// Every member name in document order, depth first, with its path.
void memberPaths(const Json::Value& value, const std::string& path, Names& out) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      out.push_back(path + "/" + name);
      memberPaths(value[name], path + "/" + name, out);
    }
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
      memberPaths(value[i], path + "[" + std::to_string(i) + "]", out);
    }
  }
}

Names memberPaths(const Json::Value& value) {
  Names out;
  memberPaths(value, "", out);
  return out;
}

Names directoryEntries(const std::string& dir) {
  Names names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class InputWriter : public ::testing::Test {
 protected:
  inputtest::LoggedRun run;
};

TEST_F(InputWriter, WritesADocumentThatReadsBackEqualInMemberOrder) {
  Json::Value document = settingstest::fixture("thermal_network_run.json");
  document["zeta_last_added"]["b"] = 0.1;
  document["zeta_last_added"]["a"] = 1e-300;
  document["zeta_last_added"]["c"] = 123456789.123456789;
  Json::Value echo;
  ASSERT_EQ(mkdir("out", 0755), 0);
  testsupport::writeFile("out/run.input.json", std::string(5000, 'x'));  // longer than the new text

  writeInputJson(document, echo, "run.input.txt", "out/");

  const Json::Value back = inputtest::parse(testsupport::readFile("out/run.input.json"));
  EXPECT_EQ(back, document);
  EXPECT_EQ(memberPaths(back), memberPaths(document));
  EXPECT_EQ(back["zeta_last_added"]["b"].asDouble(), 0.1);
  EXPECT_EQ(back["zeta_last_added"]["a"].asDouble(), 1e-300);
  EXPECT_EQ(back["zeta_last_added"]["c"].asDouble(), 123456789.123456789);
  EXPECT_EQ(directoryEntries("out"), (Names{"run.input.json"}));  // no temporary left

  // Without an extension ".json" is appended; the directory is joined as given.
  writeInputJson(document, echo, "model", "");
  EXPECT_EQ(inputtest::parse(testsupport::readFile("model.json")), document);
}

TEST_F(InputWriter, AJsonRunOnlyEchoesTheAcceptedDocument) {
  settingstest::hold(inputtest::parse(R"({"metaData": {}})"));
  Json::Value document = inputtest::parse(R"({"written": 1})");
  Json::Value echo = inputtest::parse(R"({"accepted_block": {"KEY": 42}})");
  writeInputJson(document, echo, "model.txt", "");
  EXPECT_FALSE(testsupport::fileExists("model.json"));
  const std::string log = run.checkLog();
  EXPECT_NE(log.find("\"accepted_block\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"KEY\" : 42"), std::string::npos) << log;
}

TEST_F(InputWriter, ATargetThatCannotBeReplacedIsLeftAsItWas) {
  // The target name is taken by a directory: the text cannot be put there,
  // and nothing else in the directory changes.
  ASSERT_EQ(mkdir("model.json", 0755), 0);
  testsupport::writeFile("model.json/kept", "kept");
  Json::Value document = inputtest::parse(R"({"a": 1})");
  Json::Value echo;
  writeInputJson(document, echo, "model", "");
  EXPECT_EQ(testsupport::readFile("model.json/kept"), "kept");
  const Names entries = directoryEntries(".");
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& name) { return name.find("tmp") != std::string::npos; }),
            0);
  // A directory that does not exist: nothing is written, nothing reported.
  writeInputJson(document, echo, "model", "missing/");
  EXPECT_FALSE(testsupport::fileExists("missing/model.json"));
}

// Why the writer keeps the significant-digits form: the library refuses an
// exponential precision type outright, so a writer asking for it would never
// write anything.
TEST(InputWriterSettings, TheLibraryRefusesAnExponentialPrecisionType) {
  Json::StreamWriterBuilder builder;
  builder["precisionType"] = "exponential";
  EXPECT_THROW(std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter()), Json::Exception);
}

}  // namespace
