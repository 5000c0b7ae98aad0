#pragma once
// Reporting of rejected input. Each reporter first writes the echo of what
// the readers accepted so far (validJson) to the check log, then the message
// to standard error and the check log, and ends the reading by throwing
// std::invalid_argument with the message. Texts are written as data, never
// used as a format.
#include <json/json.h>

#include <string>

// "ERROR: " + text + "\n check key " + key.
[[noreturn]] void errorJsonReader(std::string text, std::string key);
[[noreturn]] void errorJsonReader(std::string text, const char* key);
// "ERROR: in this value:\n " + styled value + text + "\n" (the reason last);
// the value is the offending block or member, or the whole document.
[[noreturn]] void errorJsonReader(std::string text, const Json::Value& value);

// For a block the document lacks: "ERROR: " + text + (a newline unless it
// ends in one) + "the document's members: " + their names in document order
// (or what the document or its member `key` is instead of an object) + "\n".
// The document itself is not echoed: it may be large, and the names say
// what is there.
[[noreturn]] void errorJsonDocument(std::string text, const Json::Value& document, const char* key);

// Writes the styled text of value (members in document order) to the check
// log, flushed.
void redirectJsonData(const Json::Value& value);

// Writes "MESSAGE: " + text + "\n" to the check log.
void messageJsonReader(const std::string& text);
