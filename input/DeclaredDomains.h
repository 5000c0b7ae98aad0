#pragma once
// The least values the declared settings take (input/SettingsDeclaration.h),
// judged where a block's reader reads them.
#include <string>

#include <json/json.h>

#include "input/SettingsDeclaration.h"

namespace io {

// Refuses the first key of the block given in object below its declared
// least, naming its path (at/key, in the first of its spellings given) and
// the key's reason. The object's kinds are judged before.
void refuseBelowDeclaredLeast(const Json::Value& object, const std::string& at, const settings::Block& block);

}  // namespace io
