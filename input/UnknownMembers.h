#pragma once
// Warnings for members of the input document that no reader knows.
#include <json/json.h>

namespace io {

// One warning per unknown member (its path, "/" between names, "[i]" for
// array elements), on standard error and in the check log; a member that
// another block takes names the blocks where it is read. The members of an
// unknown member are not visited. Returns the number of warnings.
int warnUnknownMembers(const Json::Value& document);

}  // namespace io
