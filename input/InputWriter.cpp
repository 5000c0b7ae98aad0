#include "input/InputWriter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/WrittenFile.h"
#include "input/InputDocument.h"
#include "input/JsonInputErrors.h"

namespace {

// Reals in the writer's significant-digits form (17 digits, exponents where
// the magnitude needs them), which reads back exactly. JsonCpp 1.9.5 knows no
// "exponential" precision type: asking for it makes the writer throw.
bool documentText(const Json::Value& value, std::string& text) {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "None";
  builder["precisionType"] = "significant";
  const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  std::ostringstream out;
  if (writer->write(value, &out) != 0 || !out) return false;
  text = out.str();
  return true;
}

// Written as every file of a run, so `path` holds either its old content or
// the whole new text.
bool replaceFile(const std::string& path, const std::string& text) {
  std::FILE* out = io::openWritten(path.c_str());
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return io::closeWritten(out, path.c_str(), written ? 0 : EIO);
}

}  // namespace

void writeInputJson(Json::Value& value, Json::Value& echo, std::string name,
                    std::string directory) {
  if (isInputJsonFile) {
    redirectJsonData(echo);
  } else {
    const std::string::size_type dot = name.rfind('.');
    const std::string fileName = (dot == std::string::npos ? name : name.substr(0, dot)) + ".json";
    std::string text;
    const std::string path = directory + fileName;
    // The echo is no result: a name it cannot take (a directory there, or no
    // directory) is passed over without a word; a write begun that fails
    // fails the run, as every write of a run does.
    std::error_code ec;
    const bool placeable = (directory.empty() || std::filesystem::is_directory(directory, ec)) &&
                           io::unwritableFileCause(path).empty();
    if (placeable && documentText(value, text)) utility::requireWritten(replaceFile(path, text), path.c_str());
  }
  utility::Checker::flushFile();
}
