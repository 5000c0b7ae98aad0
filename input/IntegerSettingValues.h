#pragma once
// The values of the integer switches and codes of the input document. A
// switch or code given a number none of its values has would run as one of
// them without a word, or as no setting at all. So, before any block is
// read, each is checked against its values: a number with no meaning for
// its key ends the run naming the key path and the values it takes; where
// every number has a meaning (any value but 0 switches on, any other solver
// number runs shift-invert) the run goes on and a warning names the value
// given and the value it acts as.
#include <json/json.h>

namespace io {

// Refuses (input error) the first member in document order whose number its
// key does not take: "ERROR: <path>: <value> is not one of its values; it
// takes <values>". When none is refused, warns of each number that acts as
// another value: "<path> is <value>, not <values>: <used> is used
// (<meaning>)".
void checkIntegerSettingValues(const Json::Value& document);

}  // namespace io
