#pragma once
// One thing the input fixes at a value in two places (a node, a component
// of a node, a surface) cannot hold both values: the run is refused with
// one message shape wherever that is found, naming both places. The same
// value given twice holds and is no reason to refuse.
#include <string>

namespace utility {

// Ends the run with the input error code: "ERROR: " + later + ": it fixes " +
// thing + " at " + laterValue + ", but " + earlier + " fixes it at " +
// earlierValue + "; " + holder + " holds one value". earlier and later are
// the two places in the order the input gives them (key paths, card lines).
[[noreturn]] void refuseValueGivenTwice(const std::string& thing, const std::string& holder,
                                        const std::string& earlier, double earlierValue, const std::string& later,
                                        double laterValue);

}  // namespace utility
