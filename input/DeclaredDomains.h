#pragma once
// The least values the declared settings take (input/SettingsDeclaration.h),
// judged where a block's reader reads them.
#include <string>
#include <vector>

#include <json/json.h>

#include "input/SettingsDeclaration.h"

namespace io {

// Refuses the first key of the block given in object below its declared
// least, naming its path (at/key, in the first of its spellings given) and
// the key's reason. The object's kinds are judged before.
void refuseBelowDeclaredLeast(const Json::Value& object, const std::string& at, const settings::Block& block);

// Whether value lies below the key's declared least (never for a key
// declared without one), for a reader that leaves such an entry out or
// refuses it in words of its own.
bool belowDeclaredLeast(const settings::Key& key, double value);

// The number a link uses for a key declared with a floor: a count below
// its floor is raised to it; any other number, and any number of a key
// without one, is used as it is (a bound below its floor bounds nothing:
// belowDeclaredFloor says so).
int raisedToDeclaredFloor(const settings::Key& key, int value);

// Whether value lies below the key's declared floor (never for a key
// declared without one).
bool belowDeclaredFloor(const settings::Key& key, int value);

// Warns of the key of object when it is given below its declared floor,
// naming its path (at/key), the value given, the value used and what it
// stands for; the run goes on.
void warnBelowDeclaredFloor(const Json::Value& object, const std::string& at, const settings::Key& key, int value);

// Whether the key is declared required: its default says there is none
// ("— (required)").
bool declaredRequired(const settings::Key& key);

// The keys of a block declared required, each with the spellings read in
// its place when it is absent, in declared order.
std::vector<std::vector<std::string>> declaredRequiredKeys(const settings::Block& block);

// Whether a text is one of the key's declared words, in any letter case
// (any text for a key declared without words).
bool declaredWord(const settings::Key& key, const std::string& text);

// Whether a text is one of the key's declared words letter for letter: the
// readers hand on a word in lower case, so a text set in another case was
// not read and stays refused where its checker compares it as it stands.
bool declaredWordAsGiven(const settings::Key& key, const std::string& text);

}  // namespace io
