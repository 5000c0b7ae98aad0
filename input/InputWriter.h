#pragma once
// Writes an input document as a ".json" file, or, when the run's input was
// already JSON, only echoes the accepted document to the check log.
#include <json/json.h>

#include <string>

// The file is `directory` + `name` with its last extension replaced by
// ".json" (".json" appended when `name` has none); `directory` is empty or
// ends with a separator. The text is complete before the file is replaced,
// so an existing file survives a failed write. Reports nothing; a file that
// cannot be written is left as it was.
void writeInputJson(Json::Value& value, Json::Value& echo, std::string name, std::string directory);
