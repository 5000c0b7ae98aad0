/*
 * Builds the refusal message for two conflicting values and hands it to refuse with the input
 * error code.
 */
#include "core/io/ValueGivenTwice.h"

#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace utility {

namespace {

// Fifteen significant digits print 0.1 as 0.1; seventeen would print 0.10000000000000001.
std::string shortest(double value) { return io::Converter::toString(value, "%.15g"); }

}  // namespace

void refuseValueGivenTwice(const std::string& thing, const std::string& holder, const std::string& earlier,
                           double earlierValue, const std::string& later, double laterValue) {
  // The later place leads the message, although the earlier one comes first in the parameters.
  refuse(Error::INPUT_ERROR, "ERROR: " + later + ": it fixes " + thing + " at " + shortest(laterValue) + ", but " +
                                 earlier + " fixes it at " + shortest(earlierValue) + "; " + holder +
                                 " holds one value");
}

}  // namespace utility
