/*
 * Holds the parsed input, its flag and its echo, reset together.
 */
#include "input/InputDocument.h"

Json::Value inputJson;
bool isInputJsonFile = false;
Json::Value validJson;

void clearInputJson() {
  inputJson = Json::Value();
  isInputJsonFile = false;
  validJson = Json::Value();
}
