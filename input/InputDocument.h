#pragma once
// The held input document and the echo of its accepted blocks, shared by
// every reader of the JSON input. A run drops them before it reads its input,
// so each run parses its own file.
#include <json/json.h>

// The parsed input document; null while none is held.
extern Json::Value inputJson;
// True once a document is held.
extern bool isInputJsonFile;
// What the block readers accepted, under the input's block and key names;
// written to the check log before an input error.
extern Json::Value validJson;

// Drops the held document and its echo (document and echo null, flag false).
void clearInputJson();
