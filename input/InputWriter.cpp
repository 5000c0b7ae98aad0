#include "input/InputWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>

#include "core/io/Logs.h"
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

bool writeAll(int fd, const std::string& text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes `text` to a new file beside `path` and renames it over `path`, so
// `path` holds either its old content or the whole new text.
void replaceFile(const std::string& path, const std::string& text) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) return;
  }
  if (fd < 0) return;
  const bool written = writeAll(fd, text);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
  }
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
    if (documentText(value, text)) replaceFile(directory + fileName, text);
  }
  utility::Checker::flushFile();
}
