#pragma once
// Refusal of a value of the input document that the readers cannot take as
// it is: the run ends with the input error code and a reason that names
// where the value stands (block, key or entry) and, last, what is wrong.
#include <json/json.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace io {

// Ends the run: "ERROR: " + where + ": " + reason (check log, standard error
// through the entry point, and the failed record's message).
[[noreturn]] void refuseInput(const std::string& where, const std::string& reason);

// The text of a file name (or other name) the document gives: one holding a
// NUL would end at it for the system, so that another file is read or
// written; it is refused naming where it stands.
const std::string& requireNoNul(const std::string& where, const std::string& text);

// "a string", "an object", ... for a JSON value, as a reason names it.
const char* jsonKindOf(const Json::Value& value);

// The words quoted and joined: "\"A\", \"B\" or \"C\"".
std::string acceptedWords(std::initializer_list<const char*> words);
std::string acceptedWords(const std::vector<std::string>& words);

// The numbers joined: "0, 1 or 2".
std::string acceptedNumbers(std::initializer_list<int> numbers);

// Ends the run for a value outside the few a key takes: "ERROR: " + where +
// ": " + given + " is not one of its values; it takes " + takes.
[[noreturn]] void refuseOutsideValues(const std::string& where, const std::string& given,
                                      const std::string& takes);

// The upper-cased word when it is one of words; otherwise the run is refused
// naming where, the word given and the accepted words.
std::string acceptedWord(const std::string& where, const std::string& given,
                         std::initializer_list<const char*> words);

}  // namespace io
